# Run after a test executable is linked (cmake -P): lists the executable's test suites and writes
# a CTest file that adds one test per suite, run in one process. A sanitizer's start and the
# libraries' first use are then paid once a suite, not once a test.
#   TEST_EXECUTABLE  the executable
#   CTEST_FILE       the file to write
#   TEST_LABEL       the label of every test
#   TEST_WORKING_DIR the tests' working folder
#   RECORDED_FILE    (the threads build) a file of full test names, one a line: a suite then
#                    runs only its tests that share data between threads, those whose full name
#                    holds "Thread" and those named in the file, but for the menu walks
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result
    TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()
set(recorded)
if(DEFINED RECORDED_FILE AND EXISTS "${RECORDED_FILE}")
    file(STRINGS "${RECORDED_FILE}" recorded)
endif()

set(content "")
set(suite "")
set(filter "")
macro(add_suite_test)
    if(filter)
        string(APPEND content
            "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${filter}]==])\n"
            "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${TEST_LABEL}]==]"
            " WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==])\n")
        # The menu walks are the longest suites: started first, they do not trail the run. (A
        # MATCHES here would overwrite the caller's CMAKE_MATCH_1.)
        string(FIND "${suite}" "MenuWalk" walk)
        if(walk GREATER -1)
            string(APPEND content "set_tests_properties([==[${suite}]==] PROPERTIES COST 1000)\n")
        endif()
    endif()
    set(filter "")
endmacro()

# Suite lines start in the first column and end in "." (a typed or parameterised one may add
# "  # TypeParam = ..."); test lines are indented and may add "  # GetParam() = ...".
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
foreach(line IN LISTS lines)
    if(line MATCHES "^([^ #]+)\\.( .*)?$")
        add_suite_test()
        set(suite "${CMAKE_MATCH_1}")
        if(NOT DEFINED RECORDED_FILE)
            set(filter "${suite}.*")
        endif()
    elseif(DEFINED RECORDED_FILE AND suite AND line MATCHES "^  ([^ #]+)")
        set(name "${suite}.${CMAKE_MATCH_1}")
        # The menu walks drive the program's menus from one thread; under ThreadSanitizer they
        # were half the run's time, and the program's threads are raced by the other process tests.
        string(FIND "${suite}" "MenuWalk" walk)
        if(walk GREATER -1)
            continue()
        endif()
        list(FIND recorded "${name}" index)
        if(name MATCHES "Thread" OR index GREATER -1)
            if(filter)
                string(APPEND filter ":")
            endif()
            string(APPEND filter "${name}")
        endif()
    endif()
endforeach()
add_suite_test()
file(WRITE "${CTEST_FILE}" "${content}")
