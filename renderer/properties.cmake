target_sources(renderer_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/properties.cpp ${CMAKE_CURRENT_LIST_DIR}/property_store.cpp)
