# Rich edit: CPU per one-line scroll step (this process and the X server) in a CxRichEdit holding
# 10,000 characters and 20 pictures, against a GtkTextView holding the same. Needs an X display
# (run it under xvfb-run).
add_executable(richedit_scroll_bench ${CMAKE_CURRENT_LIST_DIR}/richedit_scroll_bench.cpp
                                     ${CMAKE_CURRENT_LIST_DIR}/richedit_side_by_side.cpp)
target_link_libraries(richedit_scroll_bench PRIVATE rich_edit_demo_lib sender_resources
                      PkgConfig::GTK3)
