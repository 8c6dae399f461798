# The system code page, over the text conversion library's tables.
target_sources(platform PRIVATE ${CMAKE_CURRENT_LIST_DIR}/codepage.cpp)
target_link_libraries(platform PRIVATE textconv_core)
