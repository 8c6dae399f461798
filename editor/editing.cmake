target_sources(editor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/inscription_editor.h
                                   ${CMAKE_CURRENT_LIST_DIR}/inscription_editor.cpp)
