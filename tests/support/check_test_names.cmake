# Run as a CTest test: fails when a test's name carries a printed parameter (raw bytes and
# pointers of a struct, different in every build) or an unnamed case's index. Every
# parameterised test names its cases, so that the names stay short and the same in every build.
# cmake -DBUILD_DIR=<build> -DCTEST=<ctest> -P check_test_names.cmake
execute_process(COMMAND ${CTEST} -N --test-dir ${BUILD_DIR}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "ctest -N failed (${result})")
endif()
string(REPLACE "\n" ";" lines "${listing}")
set(count 0)
set(bad "")
foreach(line IN LISTS lines)
  if(line MATCHES "^ *Test +#[0-9]+: (.*)$")
    math(EXPR count "${count} + 1")
    if(CMAKE_MATCH_1 MATCHES "-byte object|GetParam|/[0-9]+$")
      string(APPEND bad "\n  ${CMAKE_MATCH_1}")
    endif()
  endif()
endforeach()
if(count EQUAL 0)
  message(FATAL_ERROR "ctest -N listed no tests")
endif()
if(bad)
  message(FATAL_ERROR "test names without a readable case name:${bad}")
endif()
message(STATUS "${count} test names, every case named")
