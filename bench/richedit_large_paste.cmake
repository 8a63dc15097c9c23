# Rich edit: a 1 MB paste of 31,250 lines to its first painted screen in a CxRichEdit, against a
# GtkTextView. Needs an X display (run it under xvfb-run).
add_executable(richedit_large_paste_bench ${CMAKE_CURRENT_LIST_DIR}/richedit_large_paste_bench.cpp)
target_link_libraries(richedit_large_paste_bench PRIVATE rich_edit_demo_lib sender_resources
                      PkgConfig::GTK3)
