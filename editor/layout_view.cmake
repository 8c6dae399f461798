# The on-screen layout view, and the device-context surface it shares with the print preview.
target_sources(editor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/dib_canvas.h
  ${CMAKE_CURRENT_LIST_DIR}/dib_canvas.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_view.h
  ${CMAKE_CURRENT_LIST_DIR}/layout_view.cpp
  ${CMAKE_CURRENT_LIST_DIR}/screen_picture.h
  ${CMAKE_CURRENT_LIST_DIR}/screen_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/worker_threads.h
  ${CMAKE_CURRENT_LIST_DIR}/worker_threads.cpp)
