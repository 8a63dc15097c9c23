# List view: smooth scrolling of a 200-row device list in a 298 x 423 window against a GTK 3
# GtkTreeView of the same rows. Needs an X display (run it under xvfb-run).
add_executable(list_scroll_bench ${CMAKE_CURRENT_LIST_DIR}/list_scroll_bench.cpp)
target_link_libraries(list_scroll_bench PRIVATE uilib_controls sender_resources PkgConfig::GTK3)
target_compile_definitions(list_scroll_bench PRIVATE
                           ROW_ICON_PNG="${PROJECT_SOURCE_DIR}/resources/images/menu_bk_111.png")
