# Device contexts, bitmaps, blits, vector drawing, regions, transforms and text on DCs. Raster
# drawing uses QPainter on images, which needs Qt Gui but no application object.
find_package(Qt6 REQUIRED COMPONENTS Gui)
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/gdi/handles.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/surface.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/dc.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/bitmaps.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/blit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/painter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/fill_mask.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/mask_cache.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/draw.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/paths.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/regions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/transform.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/gdi/rects.cpp)
target_link_libraries(platform PRIVATE Qt6::Gui)

lettora_add_fuzzer(gdi_dib_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/gdi_dib_fuzz.cpp LIBS platform)
