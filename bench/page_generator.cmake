# The page generator, shared by the benchmarks and by the tests that prove
# the harvest equal to its reference on generated pages. Included from each
# folder that needs it; the first include defines the target.
if(NOT TARGET tevrak_bench_pages)
  add_library(tevrak_bench_pages STATIC EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/page_generator.cpp)
  target_include_directories(tevrak_bench_pages PUBLIC ${CMAKE_CURRENT_LIST_DIR} ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(tevrak_bench_pages PUBLIC tevrak_automation PRIVATE tevrak_text)
endif()
