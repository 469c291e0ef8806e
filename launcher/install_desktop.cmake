# SPDX-License-Identifier: MIT
# Runs at install time. Makes the folders for the user's own files and installs the
# desktop menu entry and its icon into the user's data folder.
#
# Set before this script: TURFBOOK_LAUNCHER_SOURCE (launcher/), TURFBOOK_LAUNCHER_BINARY
# (a folder of the build for the generated entry).

get_filename_component(prefix "${CMAKE_INSTALL_PREFIX}" ABSOLUTE)

# The user's database and resources: made when missing, never replaced or emptied.
foreach(folder Data Resources)
  set(path "$ENV{DESTDIR}${prefix}/${folder}")
  if(NOT IS_DIRECTORY "${path}")
    message(STATUS "Creating: ${path}")
    file(MAKE_DIRECTORY "${path}")
  endif()
endforeach()

if("$ENV{XDG_DATA_HOME}" MATCHES "^/")
  set(data_home "$ENV{XDG_DATA_HOME}")
elseif(NOT "$ENV{HOME}" STREQUAL "")
  set(data_home "$ENV{HOME}/.local/share")
else()
  message(FATAL_ERROR "Neither XDG_DATA_HOME nor HOME is set: no folder for the desktop menu entry")
endif()

# A value of the string type of a Desktop Entry file: backslashes doubled.
function(entry_string out text)
  string(REPLACE "\\" "\\\\" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The program as one quoted argument of Exec: '"', '`', '$' and '\' escaped with a
# backslash inside the quotes, '%' doubled; then made a string value.
set(program "${prefix}/Turfbook16")
string(REPLACE "\\" "\\\\" quoted "${program}")
string(REPLACE "\"" "\\\"" quoted "${quoted}")
string(REPLACE "`" "\\`" quoted "${quoted}")
string(REPLACE "$" "\\$" quoted "${quoted}")
string(REPLACE "%" "%%" quoted "${quoted}")
entry_string(TURFBOOK_EXEC "\"${quoted}\"")
entry_string(path_value "${prefix}")
set(TURFBOOK_PATH_ENTRY "Path=${path_value}")

# Generated into a folder of this installation's own, so that installs into other
# places at the same time do not write one file.
string(MD5 installation "${prefix}\n${data_home}")
set(entry_folder "${TURFBOOK_LAUNCHER_BINARY}/desktop-entry-${installation}")
configure_file("${TURFBOOK_LAUNCHER_SOURCE}/turfbook.desktop.in"
               "${entry_folder}/turfbook.desktop" @ONLY)
file(INSTALL "${entry_folder}/turfbook.desktop"
     DESTINATION "${data_home}/applications")
file(REMOVE_RECURSE "${entry_folder}")
file(INSTALL "${TURFBOOK_LAUNCHER_SOURCE}/turfbook.svg"
     DESTINATION "${data_home}/icons/hicolor/scalable/apps")
