# cmake -DSOURCE_DIR=... -DVERSION=X.Y.Z -DOUTPUT=file.cpp -DVERSION_FILE=file.txt -P TevrakBuildInfo.cmake
# Run at every build: tells the program's version and commit. A commit that
# carries the release's tag (vX.Y.Z) is the release; any other has the
# commit's number and short id after a "+", so that the packages of the
# builds between releases sort after the release before them. Each file is
# written only when its text changes.
set(commit unknown)
set(suffix "")
find_program(GIT git)
if(GIT AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-parse --short=12 HEAD
                  OUTPUT_VARIABLE commit RESULT_VARIABLE failed OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  if(failed)
    set(commit unknown)
  else()
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} tag --points-at HEAD --list v${VERSION}
                    OUTPUT_VARIABLE tag OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(NOT tag STREQUAL "v${VERSION}")
      execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} rev-list --count HEAD
                      OUTPUT_VARIABLE count OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
      set(suffix "+git${count}.${commit}")
    endif()
    execute_process(COMMAND ${GIT} -C ${SOURCE_DIR} status --porcelain --untracked-files=no
                    OUTPUT_VARIABLE changes OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
    if(changes)
      string(APPEND commit " (with local changes)")
    endif()
  endif()
endif()

set(text "// Written by cmake/TevrakBuildInfo.cmake at build time.
#include \"tools/build_info.h\"

namespace tevrak::tools {

const char* const kProgramVersion = \"${VERSION}${suffix}\";
const char* const kProgramCommit = \"${commit}\";

}  // namespace tevrak::tools
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
if(EXISTS ${VERSION_FILE})
  file(READ ${VERSION_FILE} old)
endif()
if(NOT old STREQUAL "${VERSION}${suffix}")
  file(WRITE ${VERSION_FILE} "${VERSION}${suffix}")
endif()
