# Printing over Qt's print support: the printer object and its page device contexts.
find_package(Qt6 REQUIRED COMPONENTS Gui PrintSupport)
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/printing.cpp)
target_link_libraries(platform PRIVATE Qt6::Gui Qt6::PrintSupport)

# The drawing and printing tests open a GUI application object (offscreen) for page devices,
# and the printing tests play a print dialog on the Qt printer.
# The test target is made after this file is read, so the link is added at the end.
function(lettora_printing_link_tests)
  if(TARGET platform_tests)
    target_link_libraries(platform_tests PRIVATE Qt6::Gui Qt6::PrintSupport)
  endif()
endfunction()
cmake_language(DEFER CALL lettora_printing_link_tests)
