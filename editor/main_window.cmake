target_sources(editor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/main_window.h
                                   ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp)
