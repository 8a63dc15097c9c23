# Render context: a window-sized repaint and the nine-grid blit against plain cairo.
add_executable(render_bench ${CMAKE_CURRENT_LIST_DIR}/render_bench.cpp)
target_link_libraries(render_bench PRIVATE uilib_render sender_resources)
