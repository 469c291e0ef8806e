# SPDX-License-Identifier: MIT
# The package target on a machine without file or dpkg-shlibdeps: cpack stops at once,
# naming what is missing and tools/install-deps.sh ci, instead of making a package
# without its library dependencies. The system's program folders are hidden from cpack
# and PATH holds only stand-ins of the tools each case has.
# cmake -DCPACK=<cpack> -DCONFIG=<CPackConfig.cmake> -DSCRATCH=<folder> -P this
set(hidden "/usr/bin;/bin;/usr/sbin;/sbin;/usr/local/bin;/usr/local/sbin")
foreach(case "none" "file" "dpkg-shlibdeps")
  set(bin "${SCRATCH}/bin-${case}")
  file(REMOVE_RECURSE "${bin}")
  file(MAKE_DIRECTORY "${bin}")
  set(expected "The package needs file and dpkg-shlibdeps, which this machine lacks")
  if(case STREQUAL "file")
    set(expected "The package needs dpkg-shlibdeps, which this machine lacks")
  elseif(case STREQUAL "dpkg-shlibdeps")
    set(expected "The package needs file, which this machine lacks")
  endif()
  # A stand-in is enough: cpack stops before it runs either tool.
  if(NOT case STREQUAL "none")
    file(WRITE "${bin}/${case}" "#!/bin/sh\nexit 1\n")
    file(CHMOD "${bin}/${case}" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endif()
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env "PATH=${bin}"
      "${CPACK}" --config "${CONFIG}" -B "${SCRATCH}/out-${case}" -D "CMAKE_IGNORE_PATH=${hidden}"
    OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE result)
  file(REMOVE_RECURSE "${bin}" "${SCRATCH}/out-${case}")
  string(REGEX REPLACE "[ \n]+" " " flat "${out}")
  if(result EQUAL 0)
    message(FATAL_ERROR "with ${case}: cpack made a package:\n${out}")
  endif()
  if(NOT flat MATCHES "${expected}: install them with tools/install-deps.sh ci")
    message(FATAL_ERROR "with ${case}: no message naming what is missing and tools/install-deps.sh ci:\n${out}")
  endif()
endforeach()
