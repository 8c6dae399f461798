target_sources(editor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/project_file.h
                                   ${CMAKE_CURRENT_LIST_DIR}/project_file.cpp)
