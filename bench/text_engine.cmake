# Text-services engine: a 10,000-character document with objects and runs, laid out and drawn
# and then edited by one keystroke, against GTK's text view doing the same off-screen.
add_executable(text_engine_bench ${CMAKE_CURRENT_LIST_DIR}/text_engine_bench.cpp)
target_link_libraries(text_engine_bench PRIVATE platform_text PkgConfig::GTK3)
