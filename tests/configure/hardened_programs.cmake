# SPDX-License-Identifier: MIT
# The programs carry Debian's hardening: read-only relocations bound at start and
# fortified functions, which lintian checks in the package.
# cmake -DREADELF=<readelf> -DPROGRAMS=<path;...> -P this
foreach(program ${PROGRAMS})
  execute_process(COMMAND "${READELF}" -d -l -W --dyn-syms "${program}"
                  OUTPUT_VARIABLE out RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "readelf failed on ${program}")
  endif()
  foreach(mark "BIND_NOW" "GNU_RELRO" "_chk@")
    string(FIND "${out}" "${mark}" at)
    if(at LESS 0)
      message(FATAL_ERROR "${program} is not hardened: no ${mark}")
    endif()
  endforeach()
endforeach()
