target_sources(renderer_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/outline_strokes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glyph_cache.cpp)
