# Run after a test executable is linked (cmake -P): lists the executable's test suites and writes
# a CTest file that adds one test per suite, run as "<executable> --gtest_filter=<suite>.*".
#   TEST_EXECUTABLE  the executable
#   CTEST_FILE       the file to write
#   TEST_LABEL       the label of every test
#   TEST_WORKING_DIR the tests' working folder
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    OUTPUT_VARIABLE listing
    RESULT_VARIABLE result
    TIMEOUT 60)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}")
endif()

# Suite lines start in the first column and end in "." (a typed or parameterised suite may add
# "  # TypeParam = ..."); test lines are indented.
string(REGEX MATCHALL "(^|\n)[^ \n]+\\.(  #[^\n]*)?" suite_lines "${listing}")
set(content "")
foreach(line IN LISTS suite_lines)
    string(REGEX REPLACE "^\n?([^ \n]+)\\..*" "\\1" suite "${line}")
    string(APPEND content
        "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
        "set_tests_properties([==[${suite}]==] PROPERTIES LABELS [==[${TEST_LABEL}]==]"
        " WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==])\n")
endforeach()
file(WRITE "${CTEST_FILE}" "${content}")
