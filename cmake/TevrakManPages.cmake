# cmake -DTEVRAK=program -DHELP2MAN=help2man -DVERSION_FILE=file -DOUTPUT=folder
#       -DCOMMANDS="audit;demo;..." -P TevrakManPages.cmake
# The manual pages, made from the program's own help by help2man: tevrak(1)
# and tevrak-COMMAND(1) for each command, in English and, for each command
# whose help the Chinese catalogue translates, in Chinese too; each page
# compressed as Debian keeps them.
file(READ ${VERSION_FILE} version)
file(REMOVE_RECURSE ${OUTPUT})

function(man_page language page help_option description)
  if(language STREQUAL "en")
    set(folder ${OUTPUT}/man1)
  else()
    set(folder ${OUTPUT}/${language}/man1)
  endif()
  file(MAKE_DIRECTORY ${folder})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -E env LANGUAGE= LC_ALL=C.UTF-8 LANG=C.UTF-8
            ${HELP2MAN} --no-info --no-discard-stderr --section=1 --name=${description}
            "--version-string=${page} ${version}" "--help-option=${help_option}"
            --output=${folder}/${page}.1 ${TEVRAK}
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "help2man failed for ${page} (${language})")
  endif()
  execute_process(COMMAND gzip -9nf ${folder}/${page}.1 RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip failed for ${page}")
  endif()
endfunction()

# The first line of a help text, which CLI11 makes the command's description.
function(help_of arguments variable)
  execute_process(COMMAND ${TEVRAK} ${arguments} --help OUTPUT_VARIABLE text RESULT_VARIABLE ignored)
  set(${variable} "${text}" PARENT_SCOPE)
endfunction()

man_page(en tevrak "--help" "audit the friend links of web sites")
foreach(command IN LISTS COMMANDS)
  help_of("${command}" english)
  help_of("--lang;zh;${command}" chinese)
  string(REGEX MATCH "^[^\n]*" description "${english}")
  man_page(en tevrak-${command} "${command} --help" "${description}")
  if(NOT chinese STREQUAL english)
    string(REGEX MATCH "^[^\n]*" description "${chinese}")
    man_page(zh_CN tevrak-${command} "--lang zh ${command} --help" "${description}")
  endif()
endforeach()
