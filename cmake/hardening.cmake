# SPDX-License-Identifier: MIT
# Debian's hardening flags, as dpkg-buildflags gives them with every hardening feature
# on (DEB_BUILD_MAINT_OPTIONS=hardening=+all): fortified functions, stack protector,
# format checks, read-only relocations bound at start. Every program is built with
# them, so that the package (cmake/package.cmake) is hardened. The optimisation and
# debug flags stay the build type's, and the file prefix map (the working folder of
# the configure) is left out. Without dpkg-buildflags (tools/install-deps.sh ci
# installs it with dpkg-dev) or in a sanitizer build the flags are left out; the
# package target then refuses to package.
option(TURFBOOK_HARDENING "Build with Debian's hardening flags (dpkg-buildflags)" ON)
set(TURFBOOK_HARDENED OFF)
find_program(TURFBOOK_DPKG_BUILDFLAGS dpkg-buildflags)
if(TURFBOOK_HARDENING AND NOT TURFBOOK_SANITIZE AND TURFBOOK_DPKG_BUILDFLAGS)
  set(flags)
  foreach(kind CPPFLAGS CXXFLAGS LDFLAGS)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                      ${TURFBOOK_DPKG_BUILDFLAGS} --get ${kind}
                    OUTPUT_VARIABLE value OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE result)
    if(NOT result EQUAL 0)
      message(FATAL_ERROR "dpkg-buildflags --get ${kind} failed")
    endif()
    separate_arguments(value UNIX_COMMAND "${value}")
    list(FILTER value EXCLUDE REGEX "^-(g|O[0-9s]?|ffile-prefix-map=.*|fdebug-prefix-map=.*)$")
    set(${kind} ${value})
  endforeach()
  add_compile_options(${CPPFLAGS} ${CXXFLAGS})
  add_link_options(${LDFLAGS})
  set(TURFBOOK_HARDENED ON)
  list(JOIN CPPFLAGS " " cppflags)
  list(JOIN CXXFLAGS " " cxxflags)
  list(JOIN LDFLAGS " " ldflags)
  message(STATUS "Hardening flags (dpkg-buildflags): ${cppflags} ${cxxflags} ${ldflags}")
endif()
