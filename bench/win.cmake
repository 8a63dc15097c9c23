# Message core: thread-message throughput against GLib's own cross-thread invoke.
add_executable(win_message_bench ${CMAKE_CURRENT_LIST_DIR}/win_message_bench.cpp)
target_link_libraries(win_message_bench PRIVATE platform_win PkgConfig::GLIB Threads::Threads)
