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

# How long a test may run before ctest ends it as hung. Each test is given
# a few times what it takes on a loaded two-core machine, so that a lost
# wake-up fails it in about a minute instead of holding the whole run: by
# default the presets' limit (30 s natively, 60 s under Wine, whose runs
# vary more), which every test that takes under a few seconds keeps, and
# for the longer ones a TIMEOUT of their own, set beside them with the
# time they were measured to take.

# pevrosa_discover_gtests(TARGET [RUNNER command args...] [ARGS args...]
#                         [PROPERTIES name value...])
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
# ctest lists a program again only after it has been rebuilt. ARGS go to
# every run of a test (not to the listing); PROPERTIES are set on every
# entry, beside the label.
function(pevrosa_discover_gtests target)
  cmake_parse_arguments(ARG "" "" "RUNNER;ARGS;PROPERTIES" ${ARGN})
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
    EXTRA_ARGS ${ARG_ARGS}
    PROPERTIES LABELS ${target} ${ARG_PROPERTIES})
endfunction()

# pevrosa_add_gtest(NAME SOURCES ... [LIBRARIES ...] [RUNNER command args...]
#                   [TIMEOUT seconds])
# A GoogleTest program with GoogleTest's main, natively or for Windows,
# each of its tests a ctest entry of its own (see pevrosa_discover_gtests),
# each with the presets' time limit or TIMEOUT.
function(pevrosa_add_gtest name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;LIBRARIES;RUNNER" ${ARGN})
  pevrosa_use_googletest()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} gmock gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  set(properties)
  if(ARG_TIMEOUT)
    set(properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  pevrosa_discover_gtests(${name} RUNNER ${ARG_RUNNER} PROPERTIES ${properties})
endfunction()

# pevrosa_add_write_then_check_test(NAME PROGRAM target CHECKER script.py)
# A Windows GoogleTest program that writes files into the folder it is
# given, run under Wine, and a Python checker (unittest) that then judges
# those files on the Linux side with an independent decoder. The folder is
# NAME-output in the build tree. Every case of either is a ctest entry of
# its own, labelled NAME:
#   NAME.folder          empties the folder: the setup of fixture NAME-folder
#   Suite.Test           each case of the program, given the folder in
#                        Windows form: the setups of fixture NAME-files
#   NAME.check.Class.test  each case of the checker, given the folder; it
#                        requires NAME-files, so ctest runs every case of the
#                        program before any check, also for one check alone
# The program's cases share the folder and so run one at a time. The
# checker's cases are read from it when CMake configures, and again
# whenever it changes.
function(pevrosa_add_write_then_check_test name)
  cmake_parse_arguments(ARG "" "PROGRAM;CHECKER" "" ${ARGN})
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/${name}-output)
  # Wine's drive Z: is the Linux root.
  string(REPLACE "/" "\\" windows_folder "Z:${folder}")

  add_test(NAME ${name}.folder
    COMMAND /bin/sh -c "rm -rf \"$1\" && mkdir -p \"$1\"" sh ${folder})
  set_tests_properties(${name}.folder PROPERTIES FIXTURES_SETUP ${name}-folder LABELS ${name})

  pevrosa_discover_gtests(${ARG_PROGRAM} ARGS ${windows_folder}
    PROPERTIES FIXTURES_REQUIRED ${name}-folder FIXTURES_SETUP ${name}-files
      RESOURCE_LOCK ${name}-output)

  set(checker ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_CHECKER})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${checker})
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/cmake/list-python-tests.py ${checker}
    OUTPUT_VARIABLE checks RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cannot list the checks of ${checker}")
  endif()
  string(REPLACE "\n" ";" checks "${checks}")
  foreach(check IN LISTS checks)
    if(check STREQUAL "")
      continue()
    endif()
    add_test(NAME ${name}.check.${check}
      COMMAND ${Python3_EXECUTABLE} ${checker} ${folder} ${check})
    set_tests_properties(${name}.check.${check} PROPERTIES
      FIXTURES_REQUIRED "${name}-folder;${name}-files" LABELS ${name})
  endforeach()
endfunction()

# pevrosa_add_fuzz_replay(NAME SOURCE seeds-folder LIBRARIES libs...)
# A fuzz target replayed over its seed inputs (a folder beside the calling
# CMakeLists.txt), natively and without libFuzzer, so that every native
# test run exercises its checks. The fuzz preset builds the same source
# with libFuzzer: see fuzz/.
function(pevrosa_add_fuzz_replay name source seeds)
  cmake_parse_arguments(ARG "" "" "LIBRARIES" ${ARGN})
  add_executable(${name} ${source} ${PROJECT_SOURCE_DIR}/tests/support/FuzzReplayMain.cpp)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES})
  add_test(NAME ${name} COMMAND ${name} ${CMAKE_CURRENT_SOURCE_DIR}/${seeds})
endfunction()
