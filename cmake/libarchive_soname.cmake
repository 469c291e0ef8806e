# SPDX-License-Identifier: MIT
# TURFBOOK_LIBARCHIVE_SONAME: the name the loader finds libarchive by (libarchive.so.13),
# for the chart import, which loads it when it first needs it.
find_package(LibArchive REQUIRED)
get_filename_component(turfbook_libarchive_file "${LibArchive_LIBRARIES}" REALPATH)
get_filename_component(turfbook_libarchive_file "${turfbook_libarchive_file}" NAME)
string(REGEX MATCH "^libarchive\\.so\\.[0-9]+" TURFBOOK_LIBARCHIVE_SONAME "${turfbook_libarchive_file}")
if(NOT TURFBOOK_LIBARCHIVE_SONAME)
  message(FATAL_ERROR "The soname of libarchive cannot be told from ${LibArchive_LIBRARIES}")
endif()
