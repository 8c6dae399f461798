# Metafiles: enhanced and Windows metafiles as handles, played through the layer's own drawing.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/metafile/calls.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metafile/handles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metafile/dib.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metafile/player.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metafile/emf.cpp
  ${CMAKE_CURRENT_LIST_DIR}/metafile/wmf.cpp)

add_subdirectory(${CMAKE_CURRENT_LIST_DIR}/fuzz ${CMAKE_CURRENT_BINARY_DIR}/metafile_fuzz)
