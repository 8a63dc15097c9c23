# Rich edit: pasted HTML records going into a CxRichEdit as one edit, until the pasted text is on
# the screen, against the same characters put in by one plain replacement. Needs an X display
# (run it under xvfb-run).
add_executable(richedit_paste_bench ${CMAKE_CURRENT_LIST_DIR}/richedit_paste_bench.cpp)
target_link_libraries(richedit_paste_bench PRIVATE uilib_richedit uilib_activex sender_resources)
