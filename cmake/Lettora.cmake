# Helpers shared by every folder's CMakeLists.txt.

# Exports exactly the names listed in a linker version script (one name per line in `file`,
# '#' comments allowed), so a library's ELF symbol table is its specified interface.
function(lettora_export_only target names_file)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${target}.map)
  file(STRINGS ${names_file} lines)
  set(body "{\n  global:\n")
  foreach(line IN LISTS lines)
    string(STRIP "${line}" name)
    if(name AND NOT name MATCHES "^#")
      string(APPEND body "    ${name};\n")
    endif()
  endforeach()
  string(APPEND body "  local: *;\n};\n")
  file(GENERATE OUTPUT ${script} CONTENT "${body}")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${names_file})
  target_link_options(${target} PRIVATE -Wl,--version-script=${script})
  # Fuzz builds leave the sanitizer runtime to the executable, so a library has undefined
  # references to it until then.
  if(NOT LETTORA_FUZZ)
    target_link_options(${target} PRIVATE -Wl,--no-undefined)
  endif()
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${script})
  set_target_properties(${target} PROPERTIES PREFIX "lib")
endfunction()

# One GoogleTest executable per folder, registered with CTest. Test executables stay out of the
# program directory; they know where it is through LETTORA_APP_DIR.
function(lettora_add_tests name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    LETTORA_APP_DIR="${LETTORA_APP_DIR}/"
    LETTORA_TEST_DATA="${CMAKE_CURRENT_SOURCE_DIR}/")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()

# A libFuzzer target; only built with -DLETTORA_FUZZ=ON and clang.
function(lettora_add_fuzzer name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT LETTORA_FUZZ)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer,address,undefined)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
endfunction()

# The <area>.cmake files of the current folder that exist, in the given order. Folders whose
# parts grow side by side list their sources per area this way.
function(lettora_present_areas out_var)
  set(present)
  foreach(area IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${area}.cmake)
      list(APPEND present ${CMAKE_CURRENT_SOURCE_DIR}/${area}.cmake)
    endif()
  endforeach()
  set(${out_var} ${present} PARENT_SCOPE)
endfunction()
