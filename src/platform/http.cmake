# The request object's HTTP exchange, on libcurl (and libidn2 for host names).
pkg_check_modules(IDN2 REQUIRED IMPORTED_TARGET libidn2)
add_library(tevrak_http STATIC
  ${CMAKE_CURRENT_LIST_DIR}/curl_easy.cpp
  ${CMAKE_CURRENT_LIST_DIR}/curl_multi.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_exchange.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/http_url.cpp
  ${CMAKE_CURRENT_LIST_DIR}/public_address.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/http_address_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/http_body_limit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/http_content_decoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/http_deadlines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/http_extra_authority.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/http_failure.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/http_idna.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/http_redirect.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/http_session.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/http_transfer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/url_host.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/url_ip_address.cpp
)
tevrak_public_headers(tevrak_http PUBLIC)
target_include_directories(tevrak_http PRIVATE ${CMAKE_CURRENT_LIST_DIR}/internal)
# curl_easy.h and curl_multi.h are public and include <curl/curl.h>.
target_link_libraries(tevrak_http PUBLIC PkgConfig::CURL tevrak_automation PRIVATE PkgConfig::IDN2)

tevrak_test(http_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/http_url_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http_url_standard_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http_deadlines_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http_exchange_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/http_content_decoding_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/public_address_test.cpp
  LIBRARIES tevrak_http tevrak_localweb nlohmann_json::nlohmann_json)
if(TARGET http_test)
  target_include_directories(http_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/internal)
  # The test compresses its bodies itself.
  pkg_check_modules(ZLIB REQUIRED IMPORTED_TARGET zlib)
  target_link_libraries(http_test PRIVATE PkgConfig::ZLIB)
endif()
