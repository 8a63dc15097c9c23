# Text engine: laying out a markup caption against the same layout done with plain pango calls.
add_executable(text_bench ${CMAKE_CURRENT_LIST_DIR}/text_bench.cpp)
target_link_libraries(text_bench PRIVATE uilib_render sender_resources PkgConfig::CAIRO)
