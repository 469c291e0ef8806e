# SPDX-License-Identifier: MIT
# Read by cpack before it builds the package (CPACK_PROJECT_CONFIG_FILE): without the
# tools the package needs it stops, naming them and the command that installs them,
# instead of making a package without its library dependencies.
set(missing)
# dpkg-shlibdeps finds the libraries the programs need; file tells it which files are
# programs.
foreach(tool file dpkg-shlibdeps)
  find_program(tool_path_${tool} ${tool})
  if(NOT tool_path_${tool})
    list(APPEND missing ${tool})
  endif()
endforeach()
if(missing)
  list(JOIN missing " and " names)
  message(FATAL_ERROR "The package needs ${names}, which this machine lacks: "
                      "install them with tools/install-deps.sh ci, then build the package again.")
endif()
if(NOT CPACK_TURFBOOK_HARDENED)
  message(FATAL_ERROR "The build was configured without Debian's hardening flags "
                      "(dpkg-buildflags was missing, or TURFBOOK_HARDENING or TURFBOOK_SANITIZE was set): "
                      "install the package tools with tools/install-deps.sh ci and configure the build again "
                      "(cmake -S . -B build) before building the package.")
endif()
