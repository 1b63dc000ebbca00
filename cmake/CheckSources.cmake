# Fails when a .cc file under src/ is in none of the lists of cmake/Sources.cmake, when a
# listed file does not exist, or when one is listed twice. Included by the project, it
# fails the configure step; `cmake -P cmake/CheckSources.cmake` (the test
# sources.all_listed) checks the tree as it is now, also for a file added since.
if(CMAKE_SCRIPT_MODE_FILE)
  cmake_minimum_required(VERSION 3.25)
endif()
get_filename_component(vantrope_check_root "${CMAKE_CURRENT_LIST_DIR}/.." ABSOLUTE)
include("${vantrope_check_root}/cmake/Sources.cmake")

file(GLOB_RECURSE vantrope_present_sources RELATIVE "${vantrope_check_root}/src"
     "${vantrope_check_root}/src/*.cc")
set(vantrope_source_faults)
foreach(source IN LISTS vantrope_present_sources)
  if(NOT source IN_LIST vantrope_listed_sources)
    list(APPEND vantrope_source_faults "src/${source} is listed nowhere")
  endif()
endforeach()
set(vantrope_seen_sources)
foreach(source IN LISTS vantrope_listed_sources)
  if(NOT EXISTS "${vantrope_check_root}/src/${source}")
    list(APPEND vantrope_source_faults "src/${source} is listed but does not exist")
  elseif(source IN_LIST vantrope_seen_sources)
    list(APPEND vantrope_source_faults "src/${source} is listed twice")
  endif()
  list(APPEND vantrope_seen_sources "${source}")
endforeach()

if(vantrope_source_faults)
  list(JOIN vantrope_source_faults "\n  " vantrope_source_report)
  message(FATAL_ERROR "cmake/Sources.cmake does not match src/:\n  ${vantrope_source_report}\n"
                      "Add each .cc file to the list of its kind there.")
endif()
if(CMAKE_SCRIPT_MODE_FILE)
  list(LENGTH vantrope_listed_sources vantrope_listed_count)
  message(STATUS "every .cc file under src/ is listed (${vantrope_listed_count} files)")
endif()
