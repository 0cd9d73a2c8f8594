# tevrak_test(NAME SOURCES file... LIBRARIES lib... [LABELS label...])
# The label "threads" marks tests of code that runs on several threads;
# scripts/test runs them again under ThreadSanitizer.
# Adds one GoogleTest executable and registers its cases with ctest. Every
# test runs against the build's own registry file, which the "registry"
# fixture writes before any test starts; the test's main() sets
# TEVRAK_REGISTRY, TEVRAK_BUILD_DIR and TEVRAK_SOURCE_DIR unless they are set.
set(TEVRAK_TEST_REGISTRY ${CMAKE_BINARY_DIR}/test-registry.json)
function(tevrak_test name)
  if(NOT TEVRAK_BUILD_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;LABELS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/src/testing/test_main.cpp)
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} GTest::gtest)
  target_compile_definitions(${name} PRIVATE
    TEVRAK_TEST_REGISTRY="${TEVRAK_TEST_REGISTRY}"
    TEVRAK_TEST_BUILD_DIR="${CMAKE_BINARY_DIR}"
    TEVRAK_TEST_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if("threads" IN_LIST ARG_LABELS)
    add_dependencies(threaded_tests ${name})
  endif()
  include(GoogleTest)
  gtest_discover_tests(${name}
    DISCOVERY_TIMEOUT 60
    PROPERTIES FIXTURES_REQUIRED registry TIMEOUT 300 LABELS "${ARG_LABELS}")
endfunction()
