# cmake -DREADELF=<readelf> -DPROGRAM=<executable> -DREFUSED=<library name part> -P CheckLinkedLibraries.cmake
# Fails when the program names a shared library matching REFUSED among those it needs: velq-pacote must start without
# Qt Gui, which only its report program loads.
execute_process(COMMAND "${READELF}" -d "${PROGRAM}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE dynamic
    ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} could not read ${PROGRAM}: ${errors}")
endif()
if(dynamic MATCHES "NEEDED[^\n]*${REFUSED}")
    message(FATAL_ERROR "${PROGRAM} needs ${REFUSED}:\n${dynamic}")
endif()
