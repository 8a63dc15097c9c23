# The application shell: start-up of the real program to its main window against a minimal GTK 3
# program, and the click on start to the first decoded frame against the engine driven directly.
# A timed harness (needs root for its network namespaces): run build/bench/shell_bench.
if(TARGET share-receiver AND TARGET test_support AND TARGET engine AND TARGET projection-sender)
  add_executable(shell_bench_window ${CMAKE_CURRENT_LIST_DIR}/shell_bench_window.cpp)
  target_link_libraries(shell_bench_window PRIVATE PkgConfig::GTK3)
  add_executable(shell_bench ${CMAKE_CURRENT_LIST_DIR}/shell_bench.cpp
                             ${PROJECT_SOURCE_DIR}/tests/app/engine/share/share_harness.cpp)
  target_link_libraries(shell_bench PRIVATE engine sender_resources test_support test_desktop
                                            PkgConfig::X11LIBS PkgConfig::PIXBUF)
  target_compile_definitions(shell_bench PRIVATE
    SHARE_RECEIVER_PATH="$<TARGET_FILE:share-receiver>"
    PROGRAM_PATH="$<TARGET_FILE:projection-sender>"
    REFERENCE_WINDOW_PATH="$<TARGET_FILE:shell_bench_window>")
  add_dependencies(shell_bench share-receiver projection-sender shell_bench_window)
endif()
