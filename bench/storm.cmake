# The share under a hostile receiver's storms of key-frame requests and NACKs (sender memory,
# CPU, the receiver's changed pictures against a quiet share), and the frame rate each step of
# the frame-rate ladder delivers. A timed harness (needs root for its network namespaces): run
# build/bench/storm_bench.
if(TARGET share-receiver AND TARGET test_support AND TARGET engine)
  add_executable(storm_bench ${CMAKE_CURRENT_LIST_DIR}/storm_bench.cpp
                             ${PROJECT_SOURCE_DIR}/tests/app/engine/share/share_harness.cpp)
  target_link_libraries(storm_bench PRIVATE engine sender_resources test_support
                                            PkgConfig::X11LIBS PkgConfig::PIXBUF)
  target_compile_definitions(storm_bench PRIVATE
    SHARE_RECEIVER_PATH="$<TARGET_FILE:share-receiver>")
  add_dependencies(storm_bench share-receiver)
endif()
