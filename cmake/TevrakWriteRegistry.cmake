# cmake -DTEVRAK=program -DREGISTRY=file -DLIBRARIES="a.so;b.so" -P TevrakWriteRegistry.cmake
# Writes the registry that is installed beside the libraries: each library
# registers itself (DllRegisterServer, through `tevrak regsvr`) into a
# fresh file, and then each file it names in the registry's own folder is
# named relative to it, so that the registry holds no path of this machine
# and stays true wherever the folder is copied or unpacked.
get_filename_component(folder ${REGISTRY} DIRECTORY)
set(fresh ${REGISTRY}.new)
file(REMOVE ${fresh})
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TEVRAK_REGISTRY=${fresh} ${TEVRAK} regsvr ${library}
                  RESULT_VARIABLE result OUTPUT_QUIET)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "registering ${library} failed")
  endif()
endforeach()
file(READ ${fresh} json)

# Rewrites the member KEY of every entry of the table SECTION.
function(relative_names section key)
  string(JSON count ERROR_VARIABLE missing LENGTH "${json}" ${section})
  if(missing OR count EQUAL 0)
    return()
  endif()
  math(EXPR last "${count} - 1")
  foreach(index RANGE ${last})
    string(JSON id MEMBER "${json}" ${section} ${index})
    string(JSON file GET "${json}" ${section} ${id} ${key})
    get_filename_component(directory ${file} DIRECTORY)
    get_filename_component(name ${file} NAME)
    file(REAL_PATH ${directory} directory)
    file(REAL_PATH ${folder} own)
    if(NOT directory STREQUAL own)
      message(FATAL_ERROR "${file} is not in ${folder}: the installed registry would name this machine's path")
    endif()
    string(JSON json SET "${json}" ${section} ${id} ${key} "\"${name}\"")
  endforeach()
  set(json "${json}" PARENT_SCOPE)
endfunction()
relative_names(classes server)
relative_names(typeLibraries file)

file(WRITE ${fresh} "${json}\n")
file(RENAME ${fresh} ${REGISTRY})
file(REMOVE ${fresh}.lock)
