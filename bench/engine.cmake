# Discovery latency and datagram throughput of the engine's manager.
if(TARGET benchmark::benchmark AND TARGET engine)
  add_executable(engine_bench ${CMAKE_CURRENT_LIST_DIR}/engine_bench.cpp)
  target_link_libraries(engine_bench PRIVATE engine sender_resources benchmark::benchmark)
endif()
