target_sources(editor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/inscription_editor.h
                                   ${CMAKE_CURRENT_LIST_DIR}/inscription_editor.cpp
                                   ${CMAKE_CURRENT_LIST_DIR}/code_page_letters.h
                                   ${CMAKE_CURRENT_LIST_DIR}/code_page_letters.cpp)

lettora_add_fuzzer(code_page_letters_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/code_page_letters_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/code_page_letters.cpp
  LIBS platform Qt6::Core)
