# Run by CTest before the tests (see folium_test_suites): lists the test binary's cases
# and writes one CTest test per GoogleTest suite into SUITES_FILE. Expects TEST_EXECUTABLE,
# TEST_WORKING_DIR, TEST_TIMEOUT and SUITES_FILE.

include(${CMAKE_CURRENT_LIST_DIR}/LongTests.cmake)

execute_process(
  COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  WORKING_DIRECTORY "${TEST_WORKING_DIR}"
  TIMEOUT 120
  OUTPUT_VARIABLE listing
  ERROR_VARIABLE listing_errors
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n"
                      "${listing}${listing_errors}")
endif()

# Suite lines start in the first column and end in '.', optionally followed by a comment
# ("Typed/0.  # TypeParam = int"); the cases under them are indented.
string(REPLACE ";" "\\;" listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([A-Za-z_][A-Za-z0-9_/]*)\\.( .*)?$")
    set(suite "${CMAKE_MATCH_1}")
    if(suite MATCHES "(^|/)DISABLED_")
      continue()
    endif()
    string(APPEND script
      "add_test([==[${suite}]==] [==[${TEST_EXECUTABLE}]==] [==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${suite}]==] PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
      " TIMEOUT ${TEST_TIMEOUT})\n")
    folium_long_test_cost("${suite}" cost)
    if(cost)
      string(APPEND script "set_tests_properties([==[${suite}]==] PROPERTIES COST ${cost})\n")
    endif()
  endif()
endforeach()
file(WRITE "${SUITES_FILE}" "${script}")
