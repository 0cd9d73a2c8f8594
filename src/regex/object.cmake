# The RegExp automation object on the engine; linked into the platform
# library, which registers it.
add_library(tevrak_regex_object STATIC regexp_object.cpp match_collection.cpp)
tevrak_public_headers(tevrak_regex_object PUBLIC)
target_link_libraries(tevrak_regex_object PUBLIC tevrak_regex_engine tevrak_automation)

# The object as callers reach it, through activation: its by-name and
# early-bound faces side by side.
tevrak_test(regex_object_faces_test
  SOURCES regexp_object_faces_test.cpp
  LIBRARIES tevrak_automation)
