# Per-frame cost of the screen capture path: X11 read (with cursor), I420 conversion, scaling.
if(TARGET benchmark::benchmark AND TARGET rtcscreencapture)
  add_executable(capture_bench ${CMAKE_CURRENT_LIST_DIR}/capture_bench.cpp)
  target_link_libraries(capture_bench PRIVATE rtcscreencapture benchmark::benchmark)
endif()
