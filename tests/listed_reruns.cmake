# Whether every pattern that picks end-to-end tests for a rerun (tests/CMakeLists.txt) still names a
# test of the suite, so that a renamed or removed test cannot leave the reruns without a word.
#
# ctest reads this file after the lists of discovered tests, with rerun_patterns and cmake_command
# set, and adds the test e2e_tests.reruns_listed, which runs this file as a script with the
# patterns that name no test and fails when there are any.

if(CMAKE_SCRIPT_MODE_FILE)
  if(UNMATCHED)
    string(REPLACE "|" "\n  " unmatched "${UNMATCHED}")
    message(FATAL_ERROR "These patterns of the end-to-end reruns name no test (renamed or removed?);"
                        " list the test under its new name in tests/CMakeLists.txt:\n  ${unmatched}")
  endif()
  return()
endif()

if(NOT DEFINED e2e_tests_TESTS)
  return()  # not built yet; the discovery says so itself
endif()
set(unmatched "")
foreach(pattern IN LISTS rerun_patterns)
  # A --gtest_filter pattern: '*' any text, '?' any one character, all else itself.
  string(REPLACE "." "\\." expression "${pattern}")
  string(REPLACE "*" ".*" expression "${expression}")
  string(REPLACE "?" "." expression "${expression}")
  set(found FALSE)
  foreach(test IN LISTS e2e_tests_TESTS)
    if(test MATCHES "^${expression}$")
      set(found TRUE)
      break()
    endif()
  endforeach()
  if(NOT found)
    list(APPEND unmatched "${pattern}")
  endif()
endforeach()
list(JOIN unmatched "|" unmatched)
add_test(e2e_tests.reruns_listed "${cmake_command}" "-DUNMATCHED=${unmatched}" -P
         "${CMAKE_CURRENT_LIST_FILE}")
