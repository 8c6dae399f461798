# The shell part of the layer: message boxes and opening documents. It needs Qt Widgets, so it is
# a library of its own that only the program and the language-library stand-in link; the rest of
# the layer stays free of widgets.
find_package(Qt6 REQUIRED COMPONENTS Widgets Gui)
add_library(platform_shell SHARED ${CMAKE_CURRENT_SOURCE_DIR}/shell.cpp)
target_include_directories(platform_shell PUBLIC ${PROJECT_SOURCE_DIR})
target_link_libraries(platform_shell PUBLIC platform PRIVATE Qt6::Widgets Qt6::Gui)
