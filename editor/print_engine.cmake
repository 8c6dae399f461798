# The print engine: print and preview jobs over the renderer.
target_sources(editor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/print_engine.h
  ${CMAKE_CURRENT_LIST_DIR}/print_engine.cpp)
target_sources(editor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/printer_setup_dialog.h
  ${CMAKE_CURRENT_LIST_DIR}/printer_setup_dialog.cpp)
