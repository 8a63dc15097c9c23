# sender_library(NAME [DEPS ...]): one static library of the .cpp/.c files of the current folder
# (sub-folders are libraries of their own). An empty folder gives an interface library.
function(sender_library name)
  cmake_parse_arguments(A "" "" "DEPS;EXCLUDE" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  foreach(excluded IN LISTS A_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${excluded})
  endforeach()
  if(sources)
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} PUBLIC ${A_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${A_DEPS})
  endif()
endfunction()

# sender_tests(NAME LIBS ... [DISPLAY] [SERIAL] [LABELS ...]): one GoogleTest executable of the
# *_test.cpp files of the current test folder, each test case registered with CTest.
# DISPLAY: the tests need an X display (the test command runs the suite under xvfb-run).
# SERIAL: the tests must not run beside others (network namespaces, a shared screen).
# A file named test_main.cpp replaces GoogleTest's own main.
function(sender_tests name)
  cmake_parse_arguments(A "DISPLAY;SERIAL" "TIMEOUT" "LIBS;LABELS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${A_LIBS} GTest::gmock Threads::Threads)
  if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/test_main.cpp)
    target_link_libraries(${name} PRIVATE GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    TEST_SOURCE_DIR="${CMAKE_CURRENT_SOURCE_DIR}" TEST_BINARY_ROOT="${PROJECT_BINARY_DIR}")
  set(labels ${A_LABELS})
  if(A_DISPLAY)
    list(APPEND labels display)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 300)
  endif()
  set(properties TIMEOUT ${A_TIMEOUT})
  if(labels)
    list(APPEND properties LABELS "${labels}")
  endif()
  if(A_SERIAL)
    list(APPEND properties RUN_SERIAL TRUE)
  endif()
  # Parameterised tests are named by their cases' names, not by the printed parameter (raw bytes
  # and pointers for a struct, different in every build).
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES ${properties})
endfunction()
