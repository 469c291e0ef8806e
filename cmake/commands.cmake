# SPDX-License-Identifier: MIT
# The programs' names in a system installation (/usr/bin and the Debian package): lower
# case, with the project's name, since /usr/bin is shared with every other package.
# The build folder (build/bin/) and the per-user installation keep the programs' own
# names. The install rules and the programs (through the generated header
# installed_commands.h) both take the names from here.
set(TURFBOOK_SYSTEM_COMMANDS
  Turfbook32 turfbook
  Turfbook16 turfbook-launcher
  Glance turfbook-glance
  chartimport turfbook-import
  sampledb turfbook-sampledb)

# turfbook_system_command(<program> <variable>): the program's name in /usr/bin.
function(turfbook_system_command program out)
  list(FIND TURFBOOK_SYSTEM_COMMANDS ${program} at)
  if(at LESS 0)
    message(FATAL_ERROR "no system name for ${program}")
  endif()
  math(EXPR at "${at} + 1")
  list(GET TURFBOOK_SYSTEM_COMMANDS ${at} name)
  set(${out} ${name} PARENT_SCOPE)
endfunction()

foreach(program Turfbook32 Turfbook16 Glance chartimport sampledb)
  turfbook_system_command(${program} TURFBOOK_COMMAND_${program})
endforeach()
set(TURFBOOK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_CURRENT_LIST_DIR}/installed_commands.h.in
               ${TURFBOOK_GENERATED_DIR}/installed_commands.h @ONLY)
