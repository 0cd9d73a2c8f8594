# Registers each library into the test registry with `tevrak regsvr`. The
# registry is written under a name of its own and then renamed into place,
# so that runs of ctest side by side in one tree never read half of one.
string(RANDOM LENGTH 12 suffix)
set(scratch ${REGISTRY}.${suffix})
file(REMOVE ${scratch})
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TEVRAK_REGISTRY=${scratch} ${TEVRAK} regsvr ${library}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    file(REMOVE ${scratch})
    message(FATAL_ERROR "registering ${library} failed")
  endif()
endforeach()
file(RENAME ${scratch} ${REGISTRY})
file(REMOVE ${scratch}.lock)
