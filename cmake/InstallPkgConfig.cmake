# SPDX-License-Identifier: Apache-2.0
# Installs kordoc.pc naming the prefix that is being installed into. The
# file written when configuring names the configured prefix, and
# `cmake --install --prefix DIR` installs elsewhere: pkg-config would then
# send compilers and linkers to a prefix that holds nothing. Included by
# the install script with KORDOC_PC_FILE (the configured file) and
# KORDOC_PC_DESTINATION (its folder, absolute or below the prefix).
file(READ "${KORDOC_PC_FILE}" kordoc_pc)
# The prefix line follows the licence comment.
string(REGEX REPLACE "\nprefix=[^\n]*" "\nprefix=${CMAKE_INSTALL_PREFIX}" kordoc_pc "${kordoc_pc}")
# Written outside the build folder, which the one who installs (root, say)
# may not be allowed to change, and should not leave files of theirs in.
set(kordoc_pc_work "$ENV{TMPDIR}")
if(NOT kordoc_pc_work)
  set(kordoc_pc_work /tmp)
endif()
string(RANDOM LENGTH 16 kordoc_pc_tag)
set(kordoc_pc_work "${kordoc_pc_work}/kordoc-pc-${kordoc_pc_tag}")
file(WRITE "${kordoc_pc_work}/kordoc.pc" "${kordoc_pc}")
set(kordoc_pc_destination "${KORDOC_PC_DESTINATION}")
if(NOT IS_ABSOLUTE "${kordoc_pc_destination}")
  set(kordoc_pc_destination "${CMAKE_INSTALL_PREFIX}/${kordoc_pc_destination}")
endif()
# As install(FILES) installs it: DESTDIR, permissions, the manifest.
file(INSTALL DESTINATION "${kordoc_pc_destination}" TYPE FILE FILES "${kordoc_pc_work}/kordoc.pc")
file(REMOVE_RECURSE "${kordoc_pc_work}")
