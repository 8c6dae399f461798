target_sources(renderer_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/page_files.cpp)
