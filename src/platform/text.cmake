# Character encodings: the web's labels and decoders, built on iconv. The
# text stream and the request object decode through this library.
add_library(tevrak_text STATIC
  ${CMAKE_CURRENT_LIST_DIR}/encoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/encoding_charset_name.cpp
  ${CMAKE_CURRENT_LIST_DIR}/iconv_descriptor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/response_text_decoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/response_text_part.cpp
  ${CMAKE_CURRENT_LIST_DIR}/text_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/big5_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/code_point_index.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/euc_jp_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/euc_kr_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/gb18030_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/iconv_lookup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/iconv_stream.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/iso_2022_jp_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/shift_jis_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/single_byte_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/utf16_decoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/internal/utf8_decoder.cpp
)
tevrak_public_headers(tevrak_text PUBLIC)
target_include_directories(tevrak_text PRIVATE ${CMAKE_CURRENT_LIST_DIR}/internal)
target_link_libraries(tevrak_text PUBLIC tevrak_automation)

tevrak_test(text_encoding_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/encoding_test.cpp
  LIBRARIES tevrak_text nlohmann_json::nlohmann_json)
tevrak_test(text_decoder_test
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/text_decoder_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/text_decoder_pairs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/response_text_decoding_test.cpp
  LIBRARIES tevrak_text nlohmann_json::nlohmann_json)
tevrak_test(text_decoder_oracle_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/text_decoder_oracle_test.cpp
  LIBRARIES tevrak_text nlohmann_json::nlohmann_json)
tevrak_test(text_iconv_test
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/iconv_descriptor_test.cpp
  LIBRARIES tevrak_text)
if(TARGET text_iconv_test)
  # The conversion loop is internal; its test reaches it directly.
  target_include_directories(text_iconv_test PRIVATE ${CMAKE_CURRENT_LIST_DIR}/internal)
endif()
