# tevrak_public_headers(TARGET PUBLIC|PRIVATE|INTERFACE)
# Gives TARGET the include path from which every folder's interface is
# included as "folder/name.h": a tree in the build folder that holds links
# to the top-level headers of each src/ folder and nothing else. A folder's
# internal/ headers are not in it, so they build only from the folder's own
# files (through their PRIVATE include path); an include that reaches into
# another folder's internals fails to compile.
set(TEVRAK_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)
function(tevrak_public_headers target scope)
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(published ${TEVRAK_INCLUDE_DIR}/${folder})
  file(GLOB stale LIST_DIRECTORIES false ${published}/*.h)
  if(stale)
    file(REMOVE ${stale})
  endif()
  file(MAKE_DIRECTORY ${published})
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(header IN LISTS headers)
    get_filename_component(name ${header} NAME)
    file(CREATE_LINK ${header} ${published}/${name} SYMBOLIC)
  endforeach()
  target_include_directories(${target} ${scope} ${TEVRAK_INCLUDE_DIR})
endfunction()
