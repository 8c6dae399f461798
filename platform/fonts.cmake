# Fonts: faces by family name (private registrations, then fontconfig), GDI metrics and outlines.
find_package(Freetype REQUIRED)
find_package(PkgConfig REQUIRED)
pkg_check_modules(FONTCONFIG REQUIRED IMPORTED_TARGET fontconfig)

target_sources(platform PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/fonts.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_face.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_outline.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_registry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/font_system.cpp)
target_link_libraries(platform PRIVATE Freetype::Freetype PkgConfig::FONTCONFIG)

# The font tests measure against FreeType's own figures. The test target is made after this file
# is read, so the link is added once the platform directory is done.
function(lettora_fonts_link_tests)
  if(TARGET platform_tests)
    target_link_libraries(platform_tests PRIVATE Freetype::Freetype)
  endif()
endfunction()
cmake_language(DEFER CALL lettora_fonts_link_tests)

lettora_add_fuzzer(fonts_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/fonts_fuzz.cpp
  LIBS platform Freetype::Freetype)
lettora_add_fuzzer(font_outline_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/tests/font_outline_fuzz.cpp
  LIBS platform Freetype::Freetype)
