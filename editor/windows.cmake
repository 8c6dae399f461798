# The about box, the splash, the licence window and the print engine's progress window.
target_sources(editor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/about_window.h ${CMAKE_CURRENT_LIST_DIR}/about_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/splash_window.h ${CMAKE_CURRENT_LIST_DIR}/splash_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/licence_window.h ${CMAKE_CURRENT_LIST_DIR}/licence_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/preview_progress_window.h
  ${CMAKE_CURRENT_LIST_DIR}/preview_progress_window.cpp)
