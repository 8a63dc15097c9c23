# The whole share at 1920x1080, 30 fps: sender CPU against the floor (a plain read, convert and
# encode loop), time to the first decoded frame, glass-to-glass latency and memory over start/stop
# cycles.
# A timed harness (needs root for its network namespaces): run build/bench/share_bench.
if(TARGET share-receiver AND TARGET test_support AND TARGET engine)
  add_executable(share_bench ${CMAKE_CURRENT_LIST_DIR}/share_bench.cpp
                             ${PROJECT_SOURCE_DIR}/tests/app/engine/share/share_harness.cpp)
  target_link_libraries(share_bench PRIVATE engine sender_resources test_support
                                            PkgConfig::X11LIBS PkgConfig::PIXBUF libyuv::yuv)
  target_compile_definitions(share_bench PRIVATE
    SHARE_RECEIVER_PATH="$<TARGET_FILE:share-receiver>")
  add_dependencies(share_bench share-receiver)
endif()
