# Image decoding and drawing with attributes.
if(benchmark_FOUND)
  add_executable(images_bench ${CMAKE_CURRENT_LIST_DIR}/images_bench.cpp)
  target_link_libraries(images_bench PRIVATE platform_gfx benchmark::benchmark)
endif()
