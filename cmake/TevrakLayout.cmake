# Where each part lives, relative to the prefix: the same in the build tree
# and in the install tree, so that a program finds its libraries, data and
# registry from its own place (/proc/self/exe, $ORIGIN) wherever either lies.
#
#   bin/tevrak
#   lib/tevrak/libTevrakExt.so, libTevrakPlatform.so   the registrable libraries
#   lib/tevrak/registry.json                           their registration, relative
#   lib/tevrak/private/libTevrakAutomation.so          the runtime they share
#   share/tevrak/{sampleweb,samplepages,webpage,linkimg}
#   share/locale/LANG/LC_MESSAGES/tevrak.mo
include(GNUInstallDirs)

set(TEVRAK_LIBRARY_DIR ${CMAKE_INSTALL_LIBDIR}/tevrak)
set(TEVRAK_PRIVATE_LIBRARY_DIR ${TEVRAK_LIBRARY_DIR}/private)
set(TEVRAK_DATA_DIR ${CMAKE_INSTALL_DATADIR}/tevrak)

set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${CMAKE_INSTALL_BINDIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/${TEVRAK_LIBRARY_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib/static)

# Every program (bin/, and the fuzz and bench folders beside it) finds the
# runtime from its own folder; the registrable libraries set their own.
# Built with the install tree's search path, a program is the same file in
# both trees and names no folder of the build machine.
file(RELATIVE_PATH TEVRAK_BIN_TO_PRIVATE /${CMAKE_INSTALL_BINDIR} /${TEVRAK_PRIVATE_LIBRARY_DIR})
set(CMAKE_BUILD_WITH_INSTALL_RPATH ON)
set(CMAKE_INSTALL_RPATH "$ORIGIN/${TEVRAK_BIN_TO_PRIVATE}")

# What the program reads from its own place, as paths relative to the
# folder of the executable.
file(RELATIVE_PATH TEVRAK_BIN_TO_DATA /${CMAKE_INSTALL_BINDIR} /${TEVRAK_DATA_DIR})
file(RELATIVE_PATH TEVRAK_BIN_TO_LOCALE /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LOCALEDIR})

# The build tree's share/tevrak holds links to the source folders of the
# data, so that the program built here reads them as an installed one does.
set(TEVRAK_DATA_FOLDERS sampleweb samplepages webpage linkimg)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/${TEVRAK_DATA_DIR})
foreach(folder IN LISTS TEVRAK_DATA_FOLDERS)
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${CMAKE_BINARY_DIR}/${TEVRAK_DATA_DIR}/${folder} SYMBOLIC)
endforeach()

# Installing runs no build of everything (tests among them): scripts/package
# builds what is installed.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)
