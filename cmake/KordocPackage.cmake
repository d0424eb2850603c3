# SPDX-License-Identifier: Apache-2.0
# What a downstream project uses: the library, its header, the CMake package
# Kordoc (find_package(Kordoc 2) gives Kordoc::kordoc) and kordoc.pc for
# pkg-config.
include(CMakePackageConfigHelpers)

set(KORDOC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Kordoc)

# The imported target carries the licence as an SPDX expression.
set_target_properties(kordoc PROPERTIES SPDX_LICENSE Apache-2.0 EXPORT_PROPERTIES SPDX_LICENSE)

# The library itself, with its soname link, is the library part; the link
# a linker looks for, the header and the packages' files are for
# development.
install(TARGETS kordoc EXPORT KordocTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development
  INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(FILES ${CMAKE_SOURCE_DIR}/engine/api/kordoc.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT KordocTargets NAMESPACE Kordoc:: DESTINATION ${KORDOC_CMAKE_DIR} COMPONENT development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/KordocConfig.cmake.in
  ${CMAKE_BINARY_DIR}/package/KordocConfig.cmake
  INSTALL_DESTINATION ${KORDOC_CMAKE_DIR})
# The soname carries the major version: a host built for 2.x runs with any 2.y.
write_basic_package_version_file(${CMAKE_BINARY_DIR}/package/KordocConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/package/KordocConfig.cmake ${CMAKE_BINARY_DIR}/package/KordocConfigVersion.cmake
  DESTINATION ${KORDOC_CMAKE_DIR} COMPONENT development)

# pkg-config: folders written below ${prefix} where they lie below it, so a
# packager's sysroot or a changed prefix carries over.
foreach(kind LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${kind}}")
    set(KORDOC_PC_${kind} "${CMAKE_INSTALL_${kind}}")
  else()
    set(KORDOC_PC_${kind} "\${prefix}/${CMAKE_INSTALL_${kind}}")
  endif()
endforeach()
# Its prefix line names the prefix installed into.
korvel_configure_for_install(TEMPLATE ${CMAKE_CURRENT_LIST_DIR}/kordoc.pc.in
  OUTPUT ${CMAKE_BINARY_DIR}/package/kordoc.pc
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT development)
