# Window paint: full repaints of a 298 x 423 window of 30 controls, and the time from a pointer
# motion to the repainted hover state, each against a GTK 3 window of 30 drawing areas that draw
# what the tiles draw.
# Needs an X display with XTest (run it under xvfb-run).
add_executable(window_paint_bench ${CMAKE_CURRENT_LIST_DIR}/window_paint_bench.cpp)
target_link_libraries(window_paint_bench PRIVATE window_demo_lib test_desktop sender_resources
                      PkgConfig::GTK3)
