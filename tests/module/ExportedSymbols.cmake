# Fails unless the defined dynamic symbols of MODULE are exactly the module's entry points.
cmake_policy(VERSION 3.25)
set(expected CambiarAltura CambiarTamano CambiarTamanoW QOpLoadDll QOpLoadDllW QOpUnLoadDll
    getServerGuidNet getServerGuidNetW getServerNameNet getServerNameNetW getServerPublicT
    getServerPublicTW)
execute_process(COMMAND ${NM} -D --defined-only --format=just-symbols ${MODULE}
                OUTPUT_VARIABLE output RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}")
endif()
string(REPLACE "\n" ";" symbols "${output}")
list(FILTER symbols EXCLUDE REGEX "^$")
list(SORT symbols)
list(SORT expected)
if(NOT symbols STREQUAL expected)
  message(FATAL_ERROR "exported: ${symbols}\nexpected: ${expected}")
endif()
