target_sources(renderer_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/shapes.cpp ${CMAKE_CURRENT_LIST_DIR}/pictures.cpp)
