# The update check: version comparison, the bounded HTTP request and the update window.
set(LETTORA_UPDATE_HOST "www.lettora.example" CACHE STRING
    "The publisher's web host (host[:port]) the update check asks unless lettora.ini names one")
target_sources(editor_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/update_check.h ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/update_window.h ${CMAKE_CURRENT_LIST_DIR}/update_window.cpp)
set_property(SOURCE ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS LETTORA_UPDATE_HOST="${LETTORA_UPDATE_HOST}")

lettora_add_fuzzer(update_version_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fuzz/update_version_fuzz.cpp
          ${CMAKE_CURRENT_LIST_DIR}/update_check.cpp
  LIBS appcommons Qt6::Network)
