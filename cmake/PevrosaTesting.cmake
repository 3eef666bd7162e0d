# GoogleTest is built from Debian's sources in both configurations, so the
# cross build and the sanitized native build each get a matching copy.
function(pevrosa_use_googletest)
  if(TARGET gtest)
    return()
  endif()
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  # Keep our warning flags off third-party code.
  foreach(target gtest gtest_main gmock gmock_main)
    target_compile_options(${target} PRIVATE -w)
  endforeach()
endfunction()

# pevrosa_discover_gtests(TARGET [RUNNER command args...])
# Makes every test of the GoogleTest program TARGET a ctest entry of its
# own, named Suite.Test and labelled TARGET (ctest -L TARGET runs them all).
# The program lists its tests itself (--gtest_list_tests), so a test cannot
# be left out. For a program with a main of its own that takes GoogleTest's
# arguments; pevrosa_add_gtest calls it for the others.
#
# A Windows program is listed and run under Wine, through the toolchain's
# emulator (cmake/wine-run), or through RUNNER when one is given: RUNNER is
# then called as `RUNNER program --gtest_list_tests` to list the tests and
# as `RUNNER program --gtest_filter=Suite.Test ...` for each. The listing
# happens when ctest starts, not at build time, so the build needs no Wine;
# ctest lists a program again only after it has been rebuilt.
function(pevrosa_discover_gtests target)
  cmake_parse_arguments(ARG "" "" "RUNNER" ${ARGN})
  include(GoogleTest)
  if(ARG_RUNNER)
    set_property(TARGET ${target} PROPERTY CROSSCOMPILING_EMULATOR ${ARG_RUNNER})
  endif()
  if(CMAKE_CROSSCOMPILING)
    set(discovery PRE_TEST)
  else()
    set(discovery POST_BUILD)
  endif()
  gtest_discover_tests(${target} DISCOVERY_MODE ${discovery} DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${target})
endfunction()

# pevrosa_add_gtest(NAME SOURCES ... [LIBRARIES ...] [RUNNER command args...])
# A GoogleTest program with GoogleTest's main, natively or for Windows,
# each of its tests a ctest entry of its own (see pevrosa_discover_gtests).
function(pevrosa_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;RUNNER" ${ARGN})
  pevrosa_use_googletest()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} gmock gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  pevrosa_discover_gtests(${name} RUNNER ${ARG_RUNNER})
endfunction()

# pevrosa_add_write_then_check_test(NAME PROGRAM target CHECKER script.py)
# One ctest entry for a Windows program that writes files into the folder it
# is given, run under Wine, and a Python checker that then judges those
# files on the Linux side (see tests/write-under-wine-then-check.sh). The
# folder is NAME-output in the build tree, emptied before each run.
function(pevrosa_add_write_then_check_test name)
  cmake_parse_arguments(ARG "" "PROGRAM;CHECKER" "" ${ARGN})
  add_test(NAME ${name}
    COMMAND /bin/sh ${PROJECT_SOURCE_DIR}/tests/write-under-wine-then-check.sh
      $<TARGET_FILE:${ARG_PROGRAM}> ${Python3_EXECUTABLE} ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CHECKER}
      ${CMAKE_CURRENT_BINARY_DIR}/${name}-output)
endfunction()
