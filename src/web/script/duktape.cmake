# Duktape, the script engine of script pages, from Debian's duktape-dev.
#
# Debian ships the engine's source beside its shared library, and the
# library is built without the interrupt counter, so a running script could
# never be stopped. We build that same source here, as C++, with three
# options changed in a copy of its configuration header:
#   DUK_USE_CPP_EXCEPTIONS     errors unwind as C++ exceptions, so the
#                              destructors of our native functions run;
#   DUK_USE_INTERRUPT_COUNTER  the executor calls back every so many
#   DUK_USE_EXEC_TIMEOUT_CHECK instructions, and ends the script when
#                              tevrakScriptShouldStop() says so.
find_file(TEVRAK_DUKTAPE_SOURCE duktape.c PATHS /usr/share/duktape NO_DEFAULT_PATH)
if(NOT TEVRAK_DUKTAPE_SOURCE)
  message(FATAL_ERROR "duktape.c not found: install duktape-dev (scripts/setup does)")
endif()
get_filename_component(duktape_dir ${TEVRAK_DUKTAPE_SOURCE} DIRECTORY)
set(duktape_out ${CMAKE_CURRENT_BINARY_DIR}/duktape)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  ${duktape_dir}/duk_config.h ${duktape_dir}/duktape.h ${duktape_dir}/duktape.c)

file(READ ${duktape_dir}/duk_config.h duktape_config)
foreach(change
    "#undef DUK_USE_CPP_EXCEPTIONS|#define DUK_USE_CPP_EXCEPTIONS"
    "#undef DUK_USE_INTERRUPT_COUNTER|#define DUK_USE_INTERRUPT_COUNTER"
    "#undef DUK_USE_EXEC_TIMEOUT_CHECK|int tevrakScriptShouldStop(void* heapData)\;\n#define DUK_USE_EXEC_TIMEOUT_CHECK(udata) tevrakScriptShouldStop(udata)")
  string(REPLACE "|" ";" pair "${change}")
  list(GET pair 0 from)
  list(GET pair 1 to)
  string(FIND "${duktape_config}" "${from}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "duk_config.h of this duktape-dev has no line '${from}'")
  endif()
  string(REPLACE "${from}\n" "${to}\n" duktape_config "${duktape_config}")
endforeach()
file(WRITE ${duktape_out}/duk_config.h.new "${duktape_config}")
# Rewritten only when it changes, so the engine is not rebuilt on every run of cmake.
file(COPY_FILE ${duktape_out}/duk_config.h.new ${duktape_out}/duk_config.h ONLY_IF_DIFFERENT)
file(COPY_FILE ${duktape_dir}/duktape.h ${duktape_out}/duktape.h ONLY_IF_DIFFERENT)
file(COPY_FILE ${duktape_dir}/duktape.c ${duktape_out}/duktape.cpp ONLY_IF_DIFFERENT)

# The deadline that the check reads lives with the engine, so that every
# program linking the engine has the check's definition.
# duktape_unit.cpp is that source with the one function of ours that needs
# the engine's internals (engine_interrupt.h).
add_library(tevrak_duktape STATIC ${CMAKE_CURRENT_SOURCE_DIR}/duktape_unit.cpp
            ${CMAKE_CURRENT_SOURCE_DIR}/script_deadline.cpp)
target_include_directories(tevrak_duktape PRIVATE ${TEVRAK_INCLUDE_DIR})
# The engine's own source is not ours to warn about (the sanitizers still
# watch it in build-asan/).
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/duktape_unit.cpp PROPERTIES COMPILE_OPTIONS -w
                            OBJECT_DEPENDS ${duktape_out}/duktape.cpp)
# Our copy of duktape.h comes before the system's, whose configuration differs.
target_include_directories(tevrak_duktape SYSTEM BEFORE PUBLIC ${duktape_out})
target_link_libraries(tevrak_duktape PRIVATE m)
