# Rich edit: two huge offers inside a paste's limits (16 MB of nested HTML; 40 pictures of one
# 8192 x 8192 PNG) pasted from another program's clipboard, to the first painted screen, and the
# memory left after. Needs an X display and xclip (run it under xvfb-run).
add_executable(richedit_huge_paste_bench ${CMAKE_CURRENT_LIST_DIR}/richedit_huge_paste_bench.cpp)
target_link_libraries(richedit_huge_paste_bench PRIVATE rich_edit_demo_lib sender_resources
                      PkgConfig::GTK3)
