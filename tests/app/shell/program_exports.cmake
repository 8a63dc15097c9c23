# The program exports every entry point that callers look up by its plain name.
# Usage: cmake -DNM=<nm> -DPROGRAM=<program> -P program_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${PROGRAM} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "cannot read the dynamic symbols of ${PROGRAM}")
endif()
foreach(name DllGetClassObject DllCanUnloadNow DllRegisterServer DllUnregisterServer
             IsVirtualKeyboardVisible)
  if(NOT symbols MATCHES "[0-9a-f]+ T ${name}\n")
    message(FATAL_ERROR "${PROGRAM} does not export ${name}")
  endif()
endforeach()
