# SPDX-License-Identifier: MIT
# The Debian package (cmake --build build --target package): the system installation
# under /usr, its dependencies found by dpkg-shlibdeps from the libraries the programs
# link, the programs built with Debian's hardening flags (cmake/hardening.cmake).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME turfbook)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The Turfbook developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "past performances and race charts for handicappers")
set(CPACK_PACKAGE_DESCRIPTION
  "Turfbook reads a racing database installed on the machine (the result
charts of past races and the name indexes of horses, jockeys and trainers)
and shows a horse's latest starts as past-performance lines, the result
chart of each start and every horse of a trainer or jockey. turfbook-glance
looks horses up in a terminal; turfbook-import builds the database from a
data service's result-chart XML; turfbook-sampledb writes a sample database
to try it on.")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# Only the system installation; the per-user one is for tools/install.sh.
set(CPACK_COMPONENTS_ALL turfbook)
set(CPACK_DEB_COMPONENT_INSTALL OFF)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Turfbook developers <turfbook@turfbook.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The Qt platform plugins (xcb, offscreen), the fallback font and libarchive (which
# the import loads for its first compressed file) are loaded at run time, so no
# library link names them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-dejavu-core, libarchive13")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# The tools and the hardened build are checked when the package is made.
set(CPACK_TURFBOOK_HARDENED ${TURFBOOK_HARDENED})
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/package_checks.cmake)
include(CPack)
