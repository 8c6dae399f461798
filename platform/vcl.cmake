# The class-library basics (string list, streams, ini files): standard C++ only.
target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/vcl_streams.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vcl_string_list.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vcl_ini_file.cpp
  ${CMAKE_CURRENT_LIST_DIR}/vcl_ini_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replace_file.cpp)

lettora_add_fuzzer(vcl_ini_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/vcl_ini_fuzz.cpp LIBS platform)
