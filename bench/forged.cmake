# A share on a lossy link under datagrams forged with the receiver's address by a third host on
# the link, against the same share without them: the receiver's frames and resends, the engine's
# CPU and its log. A timed harness (needs root for its network namespaces): run
# build/bench/forged_bench.
if(TARGET share-receiver AND TARGET test_support AND TARGET engine)
  add_executable(forged_bench ${CMAKE_CURRENT_LIST_DIR}/forged_bench.cpp
                              ${PROJECT_SOURCE_DIR}/tests/app/engine/share/share_harness.cpp)
  target_link_libraries(forged_bench PRIVATE engine sender_resources test_support
                                             PkgConfig::X11LIBS PkgConfig::PIXBUF)
  target_compile_definitions(forged_bench PRIVATE
    SHARE_RECEIVER_PATH="$<TARGET_FILE:share-receiver>")
  add_dependencies(forged_bench share-receiver)
endif()
