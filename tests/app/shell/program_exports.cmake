# The program exports the entry points that callers look up by their plain names, and nothing
# else: no symbol of its own libraries or of the C++ runtime's shared code.
# Usage: cmake -DNM=<nm> -DPROGRAM=<program> -P program_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the dynamic symbols of ${PROGRAM}")
endif()
set(expected DllCanUnloadNow DllGetClassObject DllRegisterServer DllUnregisterServer
             IsVirtualKeyboardVisible)
foreach(name IN LISTS expected)
  if(NOT symbols MATCHES "[0-9a-f]+ T ${name}\n")
    message(FATAL_ERROR "${PROGRAM} does not export ${name}")
  endif()
endforeach()
# The linker's own markers of the data's end are no exports of ours.
string(REGEX MATCHALL "[0-9a-f]+ [A-Za-z] [^\n]+" lines "${symbols}")
set(exported)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-f]+ [A-Za-z] " "" name "${line}")
  if(NOT name MATCHES "^(__bss_start|_edata|_end)$")
    list(APPEND exported ${name})
  endif()
endforeach()
list(SORT exported)
if(NOT exported STREQUAL expected)
  list(LENGTH exported count)
  message(FATAL_ERROR "${PROGRAM} exports ${count} symbols where five are expected: ${exported}")
endif()
