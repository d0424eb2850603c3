# SPDX-License-Identifier: Apache-2.0
# Debian packages: `cpack -G DEB` in a configured and built build folder
# makes one package of each install component:
#
#   libkordoc2       the library and its messages (VELMOR.ERR)
#   libkordoc-dev    the header, the CMake package and kordoc.pc
#   korgen           korgen, its manual page and KORGEN.PDF
#   korvel-composer  the composer, its helper, lists, plug-ins, help
#                    document, desktop entry, icons and AppStream metadata
#
# installed below /usr whatever prefix the folder was configured with. The
# dependencies on other packages are those dpkg-shlibdeps finds, and on
# each other exactly this version. Before the packages are made,
# packaging/debian/stage.cmake gives each its copyright file and changelog
# and compresses the manual page, as Debian's tools expect.

set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VENDOR "Vantrel Software")
set(CPACK_PACKAGE_CONTACT "Vantrel Software <support@korvel.vantrel.example>")
set(CPACK_PACKAGE_HOMEPAGE_URL "https://korvel.vantrel.example/")
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}.0")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Korvel: PDF 1.2 files from sim page descriptions")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The install runs with DESTDIR and the prefix /usr, so that the files that
# name their prefix (kordoc.pc, the manual page) name /usr.
set(CPACK_SET_DESTDIR ON)
set(CPACK_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library development korgen)
if(KORDOC_WITH_COMPOSER)
  list(APPEND CPACK_COMPONENTS_ALL composer)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_VERSION ${CPACK_PACKAGE_VERSION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${CPACK_PACKAGE_CONTACT}")
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${CPACK_PACKAGE_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The composer links the library, which is not installed yet: dpkg-shlibdeps
# finds it in the library's package (the folder beside, while packaging),
# and the dependency on it is the one between the components below.
if(IS_ABSOLUTE "${CMAKE_INSTALL_LIBDIR}")
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "../library${CMAKE_INSTALL_LIBDIR}")
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "../library/usr/${CMAKE_INSTALL_LIBDIR}")
endif()
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
# The library's package tells packages built against it which version
# they need at least.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS_POLICY ">=")

set(korvel_debian ${CMAKE_SOURCE_DIR}/packaging/debian)
set(CPACK_PRE_BUILD_SCRIPTS ${korvel_debian}/stage.cmake)
# What stage.cmake needs to know, passed through CPack's configuration.
set(CPACK_KORVEL_DEBIAN_FOLDER ${korvel_debian})
set(CPACK_KORVEL_EPOCH ${KORVEL_DOCUMENT_EPOCH})

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libkordoc2)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA ${korvel_debian}/libkordoc2/triggers)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "Korvel engine library: PDF 1.2 files from sim page descriptions
The Korvel engine turns sim page descriptions (pages, boxes of text and
JPEG pictures placed on them, bookmarks, notes, links and movies) into
PDF 1.2 files that use the fourteen standard fonts. Programs use it
through a flat C interface of eleven functions.
.
This package holds the shared library and its error messages.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libkordoc-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "Korvel engine library: development files
The Korvel engine turns sim page descriptions into PDF 1.2 files.
.
This package holds what a program that uses the library is built with:
the header kordoc.h, the CMake package Kordoc (find_package(Kordoc 2)
gives the target Kordoc::kordoc) and kordoc.pc for pkg-config.")

set(CPACK_DEBIAN_KORGEN_PACKAGE_NAME korgen)
set(CPACK_DEBIAN_KORGEN_PACKAGE_SECTION text)
# korgen holds the engine itself; it reads the messages of the library's
# package.
set(CPACK_COMPONENT_KORGEN_DEPENDS library)
set(CPACK_DEBIAN_KORGEN_DESCRIPTION "command-line generator of PDF 1.2 files from sim files
korgen reads a sim file, a small text file with one fact per line (pages,
boxes of text and JPEG pictures placed on them in inches, bookmarks,
notes, links, sounds and movies), and writes a PDF 1.2 file from it.
.
This package holds korgen, its manual page and its help document
KORGEN.PDF.")

set(CPACK_DEBIAN_COMPOSER_PACKAGE_NAME korvel-composer)
set(CPACK_DEBIAN_COMPOSER_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_COMPOSER_DEPENDS library)
# Movies play in the statements dialog's preview with these.
set(CPACK_DEBIAN_COMPOSER_PACKAGE_RECOMMENDS
  "gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav")
set(CPACK_DEBIAN_COMPOSER_DESCRIPTION "desktop composer of PDF 1.2 publications
In the Korvel Composer you lay out the pages of a publication with the
mouse: boxes of text and JPEG pictures, placed and sized in inches, with
fonts, colours, notes, links, sounds and movies. The page shows as it will
print, and the Korvel library makes the PDF 1.2 file, which the composer's
viewer shows. Publications are saved as sim files, which korgen reads too.")

include(CPack)
