# SPDX-License-Identifier: Apache-2.0
# Run while installing (see korvel_configure_for_install): configures
# KORVEL_TEMPLATE with the prefix being installed into and installs it as
# KORVEL_NAME into KORVEL_DESTINATION (absolute, or below the prefix).
#
# The file is written outside the build folder, which the one who installs
# (root, say) may not be allowed to change, and should not leave files of
# theirs in.
set(korvel_work "$ENV{TMPDIR}")
if(NOT korvel_work)
  set(korvel_work /tmp)
endif()
string(RANDOM LENGTH 16 korvel_tag)
set(korvel_work "${korvel_work}/korvel-install-${korvel_tag}")
configure_file("${KORVEL_TEMPLATE}" "${korvel_work}/${KORVEL_NAME}" @ONLY)
set(korvel_destination "${KORVEL_DESTINATION}")
if(NOT IS_ABSOLUTE "${korvel_destination}")
  set(korvel_destination "${CMAKE_INSTALL_PREFIX}/${korvel_destination}")
endif()
# As install(FILES) installs it: DESTDIR, permissions, the manifest.
file(INSTALL DESTINATION "${korvel_destination}" TYPE FILE FILES "${korvel_work}/${KORVEL_NAME}")
file(REMOVE_RECURSE "${korvel_work}")
