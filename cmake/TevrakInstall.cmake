# The install tree (cmake --install) and its Debian package (cpack, run by
# scripts/package). The layout is that of cmake/TevrakLayout.cmake.

# The registry beside the libraries, in the build tree as it is installed:
# written by the libraries' own registration, naming them relative to itself.
set(TEVRAK_INSTALLED_REGISTRY ${CMAKE_BINARY_DIR}/${TEVRAK_LIBRARY_DIR}/registry.json)
add_custom_command(OUTPUT ${TEVRAK_INSTALLED_REGISTRY}
  COMMAND ${CMAKE_COMMAND} -DTEVRAK=$<TARGET_FILE:tevrak> -DREGISTRY=${TEVRAK_INSTALLED_REGISTRY}
          "-DLIBRARIES=$<TARGET_FILE:tevrak_platform>$<SEMICOLON>$<TARGET_FILE:tevrak_component>"
          -P ${PROJECT_SOURCE_DIR}/cmake/TevrakWriteRegistry.cmake
  DEPENDS tevrak tevrak_component tevrak_platform ${PROJECT_SOURCE_DIR}/cmake/TevrakWriteRegistry.cmake
  COMMENT "Writing the registry beside the libraries"
  VERBATIM)
add_custom_target(tevrak_registry ALL DEPENDS ${TEVRAK_INSTALLED_REGISTRY})

install(TARGETS tevrak RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS tevrak_component tevrak_platform LIBRARY DESTINATION ${TEVRAK_LIBRARY_DIR} NAMELINK_SKIP)
install(TARGETS tevrak_automation LIBRARY DESTINATION ${TEVRAK_PRIVATE_LIBRARY_DIR} NAMELINK_SKIP)
install(FILES ${TEVRAK_INSTALLED_REGISTRY} DESTINATION ${TEVRAK_LIBRARY_DIR})
foreach(folder IN LISTS TEVRAK_DATA_FOLDERS)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${folder} DESTINATION ${TEVRAK_DATA_DIR})
endforeach()
install(DIRECTORY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_LOCALEDIR}/ DESTINATION ${CMAKE_INSTALL_LOCALEDIR})
install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/tevrak.bash
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME tevrak)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/completion/tevrak.fish
        DESTINATION ${CMAKE_INSTALL_DATADIR}/fish/vendor_completions.d)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/tevrak)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/debian/lintian-overrides
        DESTINATION ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME tevrak)

# The manual pages, from the program's help (help2man; scripts/package
# installs it). Not part of every build.
set(TEVRAK_COMMANDS call page regsvr audit demo history diff ledger serve worker)
find_program(TEVRAK_HELP2MAN help2man)
set(TEVRAK_MAN_DIR ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_MANDIR})
if(TEVRAK_HELP2MAN)
  add_custom_target(tevrak_man
    COMMAND ${CMAKE_COMMAND} -DTEVRAK=$<TARGET_FILE:tevrak> -DHELP2MAN=${TEVRAK_HELP2MAN}
            -DVERSION_FILE=${TEVRAK_VERSION_FILE} -DOUTPUT=${TEVRAK_MAN_DIR}
            "-DCOMMANDS=${TEVRAK_COMMANDS}" -P ${PROJECT_SOURCE_DIR}/cmake/TevrakManPages.cmake
    DEPENDS tevrak tevrak_catalogues
    COMMENT "Writing the manual pages"
    VERBATIM)
  install(DIRECTORY ${TEVRAK_MAN_DIR}/ DESTINATION ${CMAKE_INSTALL_MANDIR} OPTIONAL)
endif()

# The settings in /etc/tevrak (PREFIX/etc/tevrak for another prefix than
# /usr), the systemd units that read them, and the changelog: each written
# at install time, when the prefix is known.
set(TEVRAK_UNITS tevrak-serve.service tevrak-worker.service tevrak-audit@.service tevrak-audit@.timer)
set(TEVRAK_SETTINGS serve.conf worker.conf audit.conf config.toml)
file(READ ${PROJECT_SOURCE_DIR}/packaging/systemd/hardening.conf TEVRAK_HARDENING)
string(STRIP "${TEVRAK_HARDENING}" TEVRAK_HARDENING)
install(CODE "
  if(CMAKE_INSTALL_PREFIX STREQUAL \"/usr\")
    set(SYSCONFDIR_PARENT /etc)
    set(unit_dir /lib/systemd/system)
  else()
    set(SYSCONFDIR_PARENT \${CMAKE_INSTALL_PREFIX}/etc)
    set(unit_dir \${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
  endif()
  set(SYSCONFDIR \${SYSCONFDIR_PARENT}/tevrak)
  set(BINDIR \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR})
  set(HARDENING [==[${TEVRAK_HARDENING}]==])
  set(staging ${CMAKE_BINARY_DIR}/packaging-staging)
  file(REMOVE_RECURSE \${staging})
  foreach(unit ${TEVRAK_UNITS})
    configure_file(${PROJECT_SOURCE_DIR}/packaging/systemd/\${unit}.in \${staging}/\${unit} @ONLY)
  endforeach()
  file(INSTALL \${staging}/ DESTINATION \${unit_dir} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(INSTALL ${PROJECT_SOURCE_DIR}/packaging/etc/config.toml ${PROJECT_SOURCE_DIR}/packaging/etc/audit.conf
       DESTINATION \${SYSCONFDIR} FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  # These may hold a token or a password.
  file(INSTALL ${PROJECT_SOURCE_DIR}/packaging/etc/serve.conf ${PROJECT_SOURCE_DIR}/packaging/etc/worker.conf
       DESTINATION \${SYSCONFDIR} FILE_PERMISSIONS OWNER_READ OWNER_WRITE)
  file(READ ${TEVRAK_VERSION_FILE} version)
  string(TIMESTAMP date \"%a, %d %b %Y %H:%M:%S +0000\" UTC)
  file(WRITE \${staging}/changelog \"tevrak (\${version}) unstable; urgency=medium\\n\\n  * Built from the commit of tevrak --version.\\n\\n -- ${TEVRAK_MAINTAINER}  \${date}\\n\")
  execute_process(COMMAND gzip -9nf \${staging}/changelog)
  file(INSTALL \${staging}/changelog.gz DESTINATION \${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}/doc/tevrak
       FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
")

include(cmake/TevrakPackage.cmake)
