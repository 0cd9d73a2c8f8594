# The Debian package: dist/tevrak_VERSION_ARCH.deb (scripts/package). Its
# version is the program's (tevrak-version.txt, written at build time from
# the project's version, with the commit between releases); its
# dependencies come from dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tevrak)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# scripts/package moves the package to dist/.
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging/out)
set(CPACK_PACKAGE_CONTACT "${TEVRAK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "audit the friend links that web sites exchange")
# The extended description (CPack puts the summary above it).
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "TevrakExt lists the outbound partner links on a site's home page, checks
that each partner's page links back, and reads each partner domain's
standing in the search engines. The tevrak program prints the audit as a
table, JSON, CSV or an HTML report, keeps its history, serves an audit page
and API, and spreads audits over workers through Redis. systemd units run
the server, the workers and a nightly audit of a site.")
set(CPACK_DEBIAN_PACKAGE_SECTION web)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
    ${CMAKE_BINARY_DIR}/${TEVRAK_PRIVATE_LIBRARY_DIR} ${CMAKE_BINARY_DIR}/${TEVRAK_LIBRARY_DIR})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)
# The settings in /etc are the administrator's once installed.
set(conffiles ${CMAKE_BINARY_DIR}/packaging/conffiles)
file(WRITE ${conffiles} "")
foreach(setting serve.conf worker.conf audit.conf config.toml)
  file(APPEND ${conffiles} "/etc/tevrak/${setting}\n")
endforeach()
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${conffiles}
    ${PROJECT_SOURCE_DIR}/packaging/debian/postinst ${PROJECT_SOURCE_DIR}/packaging/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/packaging/TevrakCPackVersion.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "
# Read when cpack runs, after the build wrote the version.
file(READ ${TEVRAK_VERSION_FILE} version)
set(CPACK_PACKAGE_VERSION \${version})
set(CPACK_DEBIAN_PACKAGE_VERSION \${version})
")
include(CPack)
