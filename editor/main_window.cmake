target_sources(editor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/main_window.h
                                   ${CMAKE_CURRENT_LIST_DIR}/main_window.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/language_texts.h
                                   ${CMAKE_CURRENT_LIST_DIR}/language_texts.cpp)
