# SPDX-License-Identifier: Apache-2.0
# Run by cpack after it installed each component into its staging folder
# and before it makes the packages (CPACK_PRE_BUILD_SCRIPTS): gives each
# package what Debian's tools expect of it,
#
# - its copyright file and changelog in /usr/share/doc/<package>;
# - manual pages compressed;
#
# and leaves out the copy of the licence an install keeps in its doc
# folder, which the copyright file replaces.
if(NOT CPACK_GENERATOR STREQUAL "DEB")
  return()
endif()
set(debian ${CPACK_KORVEL_DEBIAN_FOLDER})
# The changelog's date: the build's SOURCE_DATE_EPOCH, or the date the help
# documents carry, so that the same sources make the same packages.
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(NOT epoch MATCHES "^[0-9]+$")
  set(epoch ${CPACK_KORVEL_EPOCH})
endif()
execute_process(COMMAND date -u -R -d @${epoch} OUTPUT_VARIABLE date OUTPUT_STRIP_TRAILING_WHITESPACE
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "stage.cmake: date could not write the time ${epoch}")
endif()

foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  string(TOUPPER ${component} upper)
  set(package ${CPACK_DEBIAN_${upper}_PACKAGE_NAME})
  set(root ${CPACK_TEMPORARY_DIRECTORY}/${component})
  if(NOT package OR NOT IS_DIRECTORY ${root})
    message(FATAL_ERROR "stage.cmake: no package name or staging folder for the component ${component}")
  endif()
  set(doc ${root}/usr/share/doc/${package})
  file(MAKE_DIRECTORY ${doc})
  file(COPY_FILE ${debian}/copyright ${doc}/copyright)

  set(PACKAGE ${package})
  set(VERSION ${CPACK_DEBIAN_PACKAGE_VERSION})
  set(MAINTAINER ${CPACK_DEBIAN_PACKAGE_MAINTAINER})
  set(DATE ${date})
  configure_file(${debian}/changelog.in ${doc}/changelog @ONLY)

  file(GLOB pages ${root}/usr/share/man/man*/*.[1-9])
  foreach(file IN LISTS pages ITEMS ${doc}/changelog)
    execute_process(COMMAND gzip -9nf ${file} RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "stage.cmake: gzip could not compress ${file}")
    endif()
  endforeach()
  file(CHMOD ${doc}/copyright ${doc}/changelog.gz PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
  file(REMOVE ${root}/usr/share/doc/korvel/LICENSE)
  file(GLOB left ${root}/usr/share/doc/korvel/*)
  if(NOT left)
    file(REMOVE_RECURSE ${root}/usr/share/doc/korvel)
  endif()
endforeach()
