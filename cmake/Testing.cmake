# Unit tests (x_test.cc beside x.cc, one GoogleTest binary) and the end-to-end cases of
# tests/e2e, which run the built program in fresh temporary folders. They need GoogleTest
# and Python 3; where either is missing they are left out with a message, or, when
# VANTROPE_BUILD_TESTS is ON, the configure step fails.
set(vantrope_tests_missing)
if(CMAKE_CROSSCOMPILING)
  # No GoogleTest binaries exist for the target: build Debian's source package with the
  # cross compiler.
  set(VANTROPE_GOOGLETEST_SOURCE_DIR "/usr/src/googletest" CACHE PATH "GoogleTest sources")
  if(EXISTS "${VANTROPE_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt")
    set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
    set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
    add_subdirectory("${VANTROPE_GOOGLETEST_SOURCE_DIR}" googletest EXCLUDE_FROM_ALL)
  else()
    list(APPEND vantrope_tests_missing
         "the GoogleTest sources in ${VANTROPE_GOOGLETEST_SOURCE_DIR} (Debian: googletest)")
  endif()
else()
  find_package(GTest)
  if(NOT GTest_FOUND)
    list(APPEND vantrope_tests_missing "GoogleTest (Debian: libgtest-dev)")
  endif()
endif()
find_package(Python3 COMPONENTS Interpreter)
if(NOT Python3_Interpreter_FOUND)
  list(APPEND vantrope_tests_missing "Python 3 (Debian: python3)")
endif()
if(vantrope_tests_missing)
  list(JOIN vantrope_tests_missing " and " vantrope_tests_missing)
  if(vantrope_tests_required)
    message(FATAL_ERROR "VANTROPE_BUILD_TESTS is ON, but the tests need ${vantrope_tests_missing}")
  endif()
  message(STATUS "Tests are off: they need ${vantrope_tests_missing}")
  return()
endif()
include(GoogleTest)

list(TRANSFORM vantrope_unit_test_sources PREPEND "${CMAKE_SOURCE_DIR}/src/")
add_executable(vantrope_unit_tests ${vantrope_unit_test_sources})
target_link_libraries(vantrope_unit_tests PRIVATE vantrope_test_support vantrope_core GTest::gtest
                                                  GTest::gtest_main)
vantrope_warnings(vantrope_unit_tests)
gtest_discover_tests(vantrope_unit_tests DISCOVERY_MODE PRE_TEST)

set(vantrope_e2e_options)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  string(REPLACE ";" "$<SEMICOLON>" vantrope_emulator "${CMAKE_CROSSCOMPILING_EMULATOR}")
  list(APPEND vantrope_e2e_options "--emulator=${vantrope_emulator}")
endif()
set(vantrope_e2e_environment)
if(WIN32)
  list(APPEND vantrope_e2e_options --platform windows)
  add_executable(vantrope_hold_open tests/e2e/hold_open.cc)
  vantrope_warnings(vantrope_hold_open)
  list(APPEND vantrope_e2e_environment "VANTROPE_HOLD_OPEN=$<TARGET_FILE:vantrope_hold_open>")
  # Run by .ci/windows.sh before the tests, to prove that Wine runs this word size.
  add_executable(vantrope_wine_check tests/wine_check/wine_check.cc)
  vantrope_warnings(vantrope_wine_check)
endif()

file(GLOB vantrope_e2e_case_files CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/e2e/cases_*.py")
foreach(case_file IN LISTS vantrope_e2e_case_files)
  get_filename_component(case_name "${case_file}" NAME_WE)
  string(REGEX REPLACE "^cases_" "" case_name "${case_name}")
  add_test(NAME "e2e.${case_name}"
    COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/e2e/run_cases.py"
            --program $<TARGET_FILE:vantrope> --version "${PROJECT_VERSION}"
            ${vantrope_e2e_options}
            --real-data "${VANTROPE_REAL_DATA_DIR}"
            "${case_file}")
  set_tests_properties("e2e.${case_name}" PROPERTIES SKIP_RETURN_CODE 77 LABELS e2e
                       ENVIRONMENT "${vantrope_e2e_environment}")
endforeach()

# binkd, the mailer that reads the node file, must accept a whole node file made from the
# real lists; skipped where binkd (Debian package binkd) is not installed.
set(vantrope_binkd_options)
if(CMAKE_CROSSCOMPILING_EMULATOR)
  list(APPEND vantrope_binkd_options "--emulator=${vantrope_emulator}")
endif()
add_test(NAME binkd.accepts_node_file
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/binkd/binkd_accepts_node_file.py"
          --program $<TARGET_FILE:vantrope> ${vantrope_binkd_options}
          --real-data "${VANTROPE_REAL_DATA_DIR}")
set_tests_properties(binkd.accepts_node_file PROPERTIES SKIP_RETURN_CODE 77 LABELS integration)

# The source folders depend in one direction only; a file that includes a folder above its
# own fails this test.
add_test(NAME layers.includes_point_down
  COMMAND "${Python3_EXECUTABLE}" "${CMAKE_SOURCE_DIR}/tests/layers/check_includes.py"
          "${CMAKE_SOURCE_DIR}/src")
set_tests_properties(layers.includes_point_down PROPERTIES LABELS lint)

# Every .cc file under src/ is listed in cmake/Sources.cmake, also one added since the
# configure step.
add_test(NAME sources.all_listed COMMAND "${CMAKE_COMMAND}" -P "${CMAKE_SOURCE_DIR}/cmake/CheckSources.cmake")
set_tests_properties(sources.all_listed PROPERTIES LABELS lint)
