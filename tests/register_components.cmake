# Registers each library into the test registry with `tevrak regsvr`.
file(REMOVE ${REGISTRY})
foreach(library IN LISTS LIBRARIES)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env TEVRAK_REGISTRY=${REGISTRY} ${TEVRAK} regsvr ${library}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "registering ${library} failed")
  endif()
endforeach()
