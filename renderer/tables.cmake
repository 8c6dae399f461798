target_sources(renderer_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/tables.cpp)
