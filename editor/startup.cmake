target_sources(editor_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/startup.h
                                   ${CMAKE_CURRENT_LIST_DIR}/startup.cpp)

# The program itself, in the program directory beside the libraries it loads and the fonts.
add_executable(lettora ${CMAKE_CURRENT_LIST_DIR}/main.cpp)
target_link_libraries(lettora PRIVATE editor_core)
add_dependencies(lettora marvane wexmoor folvane zolvex vavazedada stage_fonts)
