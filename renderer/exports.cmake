# The handle facade and the exported interface live in the core library, so the tests reach them
# directly; libfolvane.so is the core library behind exactly the exported names.
target_sources(renderer_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/folvaneer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/exports.cpp)

add_library(folvane SHARED ${CMAKE_CURRENT_LIST_DIR}/library_entry.cpp)
target_link_libraries(folvane PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,renderer_core>")
lettora_export_only(folvane ${CMAKE_CURRENT_LIST_DIR}/folvane.exports)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/fuzz ${CMAKE_CURRENT_BINARY_DIR}/fuzz)
