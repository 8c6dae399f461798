target_sources(editor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/project_file.h
                                   ${CMAKE_CURRENT_LIST_DIR}/project_file.cpp)

lettora_add_fuzzer(project_file_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/project_file_fuzz.cpp ${CMAKE_CURRENT_LIST_DIR}/project_file.cpp
  LIBS model)
