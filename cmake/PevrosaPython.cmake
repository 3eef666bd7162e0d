# The Python that the Windows tests use on the Linux side, to decode the
# written PNG files (PIL, with numpy for the expected pixels) and to read the
# built DLL (pefile). The first python3 on PATH need not have these modules
# (a pyenv one, say, has no PIL), so each python3 on PATH is asked in turn
# and the first that imports all three is taken: Debian's /usr/bin/python3
# once scripts/setup.sh has installed them. -DPython3_EXECUTABLE=... picks
# one by hand; it is checked all the same.
set(PEVROSA_PYTHON_MODULES numpy PIL pefile)
set(PEVROSA_PYTHON_PACKAGES python3-numpy python3-pil python3-pefile)

function(pevrosa_python_has_test_modules result candidate)
  list(JOIN PEVROSA_PYTHON_MODULES ", " modules)
  execute_process(COMMAND "${candidate}" -c "import ${modules}"
    RESULT_VARIABLE status OUTPUT_QUIET ERROR_QUIET)
  if(NOT status EQUAL 0)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

if(NOT Python3_EXECUTABLE)
  find_program(PEVROSA_PYTHON_WITH_TEST_MODULES NAMES python3
    VALIDATOR pevrosa_python_has_test_modules)
  if(PEVROSA_PYTHON_WITH_TEST_MODULES)
    set(Python3_EXECUTABLE "${PEVROSA_PYTHON_WITH_TEST_MODULES}" CACHE FILEPATH
      "The Python that runs the tests' checks on the Linux side")
  endif()
endif()
find_package(Python3 REQUIRED COMPONENTS Interpreter)

set(usable TRUE)
pevrosa_python_has_test_modules(usable "${Python3_EXECUTABLE}")
if(NOT usable)
  list(JOIN PEVROSA_PYTHON_MODULES ", " modules)
  list(JOIN PEVROSA_PYTHON_PACKAGES " " packages)
  message(FATAL_ERROR
    "The Windows tests need a Python 3 that imports ${modules}; "
    "${Python3_EXECUTABLE}, the one taken, does not, nor does any python3 on PATH. "
    "Install Debian's packages: apt-get install ${packages} "
    "(scripts/setup.sh does), or pass -DPython3_EXECUTABLE=/path/to/python3.")
endif()
message(STATUS "Python for the tests: ${Python3_EXECUTABLE}")
unset(usable)
