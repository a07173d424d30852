# cmake -DROOT=<folder of the tests> -P CheckNoBareWait.cmake
# A test that sleeps for a fixed time (QTest::qWait) is slow where the machine is fast and flaky where it is
# loaded: tests wait for what they need with QTRY_*, QTest::qWaitFor or a QSignalSpy. Fails naming every file
# and line that calls qWait itself.
file(GLOB_RECURSE sources LIST_DIRECTORIES false "${ROOT}/*.cpp" "${ROOT}/*.h")
set(found "")
foreach(source IN LISTS sources)
    # One list element per line: the characters that CMake's lists treat specially are blanked first.
    file(READ "${source}" content)
    string(REGEX REPLACE "[][;\\]" " " content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
        math(EXPR number "${number} + 1")
        if(line MATCHES "(^|[^A-Za-z0-9_])qWait[ \t]*\\(")
            file(RELATIVE_PATH shown "${ROOT}" "${source}")
            string(STRIP "${line}" line)
            string(APPEND found "\n  ${shown}:${number}: ${line}")
        endif()
    endforeach()
endforeach()
if(found)
    message(FATAL_ERROR "A bare qWait in the tests; wait with QTRY_*, QTest::qWaitFor or a QSignalSpy:${found}")
endif()
message(STATUS "No bare qWait in ${ROOT}")
