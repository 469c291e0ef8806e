# SPDX-License-Identifier: MIT
# Configures the project as a machine without Google Benchmark sees it (run.sh on a
# fresh machine installs only what the programs need): the benchmarks are left out with
# one status line and CMake warns about nothing.
# cmake -DSOURCE=<project> -DBINARY=<scratch folder> -DBENCHMARK_DIR=<its config folder> -P this
file(REMOVE_RECURSE "${BINARY}")
# The config folder is reached both through /usr/lib and /lib on a merged /usr.
set(ignored "${BENCHMARK_DIR}")
if(BENCHMARK_DIR MATCHES "^/usr(/lib.*)$")
  list(APPEND ignored "${CMAKE_MATCH_1}")
elseif(BENCHMARK_DIR MATCHES "^(/lib.*)$")
  list(APPEND ignored "/usr${CMAKE_MATCH_1}")
endif()
execute_process(
  COMMAND "${CMAKE_COMMAND}" -S "${SOURCE}" -B "${BINARY}" -G Ninja -DTURFBOOK_TESTS=OFF
    "-DCMAKE_IGNORE_PATH=${ignored}"
  OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
file(REMOVE_RECURSE "${BINARY}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring failed:\n${out}")
endif()
if(NOT out MATCHES "Google Benchmark is not installed: the benchmarks are left out")
  message(FATAL_ERROR "no line says the benchmarks are left out (was Benchmark still found?):\n${out}")
endif()
if(out MATCHES "CMake Warning")
  message(FATAL_ERROR "configuring without Google Benchmark warns:\n${out}")
endif()
