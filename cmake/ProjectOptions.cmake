# Warnings and sanitizers for every target of the project.
function(project_apply_options target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wold-style-cast)
    if(WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()

if(ENABLE_SANITIZERS)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
endif()

# The conformance set, data packets written by other programs that use the format, belongs to other
# people's repositories and is not part of ours: the tests that need it find it here (by default
# ../shared/conformance beside the checkout) and skip with a reason when the folder is absent.
set(_conformance_default "")
if(EXISTS "${PROJECT_SOURCE_DIR}/../shared/conformance")
    get_filename_component(_conformance_default "${PROJECT_SOURCE_DIR}/../shared/conformance" ABSOLUTE)
endif()
set(VELQ_CONFORMANCE_DIR "${_conformance_default}" CACHE PATH
    "Folder of the conformance set (data packets written by other programs); empty skips the tests that need it")

# Under wine (the Windows tests run from Linux) a path from / is on the current drive, which a test that
# changes folder moves off Z:, where wine shows the Linux root: the test's folders are given with it.
set(VELQ_TEST_ROOT "")
if(CMAKE_CROSSCOMPILING AND WIN32 AND CMAKE_CROSSCOMPILING_EMULATOR)
    set(VELQ_TEST_ROOT "Z:")
endif()
set(_conformance_for_tests "")
if(VELQ_CONFORMANCE_DIR)
    set(_conformance_for_tests "${VELQ_TEST_ROOT}${VELQ_CONFORMANCE_DIR}")
elseif(BUILD_TESTING)
    message(STATUS "Conjunto de conformidade ausente: os testes que o usam serão pulados "
                   "(configure com -DVELQ_CONFORMANCE_DIR=PASTA para rodá-los)")
endif()

# add_qtest(NAME [DATA_FOLDER] SOURCES... LIBS libs...)
# One test executable per unit; headless, fixed locale, fixtures from tests/fixtures. DATA_FOLDER: the test empties
# the user's data folder (useOwnDataFolder).
function(add_qtest name)
    cmake_parse_arguments(ARG "DATA_FOLDER" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    # propostas_testsupport brings the fixture and conformance paths (support/TestPaths.h).
    target_link_libraries(${name} PRIVATE Qt6::Test propostas_testsupport ${ARG_LIBS})
    set_target_properties(${name} PROPERTIES AUTOUIC ON AUTORCC ON)
    project_apply_options(${name})
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES
        # The user's data folder (recovery journals, locks) is the test's own, never the user's.
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8;LANG=C.UTF-8;TZ=UTC;ASAN_OPTIONS=detect_leaks=1:halt_on_error=1;UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1;XDG_DATA_HOME=${CMAKE_BINARY_DIR}/test-data/${name}"
        TIMEOUT 300)
    if(ARG_DATA_FOLDER AND WIN32)
        # No variable names that folder on Windows: Qt's test mode gives these tests one, the same for all of them,
        # so they run one at a time.
        set_tests_properties(${name} PROPERTIES RESOURCE_LOCK velq-test-data-folder)
    endif()
endfunction()
