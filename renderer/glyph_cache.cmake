target_sources(renderer_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/outline_strokes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/glyph_cache.cpp)
lettora_add_fuzzer(outline_strokes_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/outline_strokes_fuzz.cpp LIBS renderer_core)
