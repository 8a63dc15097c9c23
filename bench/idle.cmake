# The idle program: wake-ups a second of the real program with its main window shown and nothing
# happening, against a minimal GTK 3 window (the shell benchmark's reference program, made by
# shell.cmake).
# A timed harness (needs root for its network namespace): run build/bench/idle_bench.
if(TARGET test_support AND TARGET projection-sender)
  add_executable(idle_bench ${CMAKE_CURRENT_LIST_DIR}/idle_bench.cpp)
  target_link_libraries(idle_bench PRIVATE test_support PkgConfig::X11LIBS)
  target_compile_definitions(idle_bench PRIVATE
    PROGRAM_PATH="$<TARGET_FILE:projection-sender>"
    REFERENCE_WINDOW_PATH="$<TARGET_FILE:shell_bench_window>")
  add_dependencies(idle_bench projection-sender shell_bench_window)
endif()
