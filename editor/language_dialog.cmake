# The GUI language dialog.
target_sources(editor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/language_window.h ${CMAKE_CURRENT_LIST_DIR}/language_window.cpp)
