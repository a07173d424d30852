# cmake -DPROGRAM=<executable> -DFOLDER=<scratch folder> -P CheckRunpath.cmake
# Runs the program from a folder that holds damaged copies of the libraries it loads: it must start as
# anywhere else, since a user runs the tool in the folder of files received from outside, and a library
# search that looked in the current folder would load whatever lies there.
file(REMOVE_RECURSE "${FOLDER}")
file(MAKE_DIRECTORY "${FOLDER}")
foreach(library libQt6Core.so.6 libQt6Gui.so.6 libstdc++.so.6 libm.so.6 libgcc_s.so.1 libc.so.6)
    file(WRITE "${FOLDER}/${library}" "not a library\n")
endforeach()
execute_process(COMMAND "${PROGRAM}" --help
    WORKING_DIRECTORY "${FOLDER}"
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
file(REMOVE_RECURSE "${FOLDER}")
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} did not start from a folder holding damaged libraries (${status}):\n${errors}")
endif()
