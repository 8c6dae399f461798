# The print preview window.
target_sources(editor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/print_preview_window.h
                                   ${CMAKE_CURRENT_LIST_DIR}/print_preview_window.cpp)
