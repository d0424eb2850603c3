# SPDX-License-Identifier: Apache-2.0
# The files Korvel's programs use besides themselves, in three kinds:
#
# - data files (VELMOR.ERR, and the composer's lists): copied beside the
#   programs in the build tree, so that it runs as a portable folder, and
#   installed into KORVEL_INSTALL_DATADIR, where the installed engine finds
#   them (see engine/sim/datafiles.h);
# - the composer's plug-ins, in a plugins folder beside the programs and
#   below LIBDIR once installed (korvel_plugins);
# - help documents: PDFs written by the just-built korgen from a sim in the
#   repository, placed beside the programs and installed into the doc folder.

set(KORVEL_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/korvel)
# The installed engine looks for its data files by the path from the folder
# of the file that holds the engine code (a program in BINDIR, the library in
# LIBDIR), so that a moved install still finds them, and then in the
# absolute folder configured here, the last resort.
set(KORVEL_FULL_DATADIR ${KORVEL_INSTALL_DATADIR})
if(NOT IS_ABSOLUTE ${KORVEL_FULL_DATADIR})
  set(KORVEL_FULL_DATADIR ${CMAKE_INSTALL_PREFIX}/${KORVEL_FULL_DATADIR})
endif()
file(RELATIVE_PATH KORVEL_BINDIR_TO_DATA ${CMAKE_INSTALL_FULL_BINDIR} ${KORVEL_FULL_DATADIR})
file(RELATIVE_PATH KORVEL_LIBDIR_TO_DATA ${CMAKE_INSTALL_FULL_LIBDIR} ${KORVEL_FULL_DATADIR})
# The help documents, found by the composer the same way.
file(RELATIVE_PATH KORVEL_BINDIR_TO_DOC ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_DOCDIR})

# The creation date written into the help documents, so that every build
# writes the same bytes. A SOURCE_DATE_EPOCH in the build's environment wins.
set(KORVEL_DOCUMENT_EPOCH 1797033600 CACHE STRING
    "Creation date (seconds since 1970) of the help documents when SOURCE_DATE_EPOCH is not set")

set(KORVEL_MAKE_SIM_DOCUMENT ${CMAKE_CURRENT_LIST_DIR}/MakeSimDocument.cmake)

# Copies each file into build_folder (configure_file reruns whenever the
# source changes) and installs it into install_folder. Relative names are
# taken from the current source folder.
function(korvel_copy_and_install build_folder install_folder)
  foreach(file IN LISTS ARGN)
    get_filename_component(source ${file} ABSOLUTE)
    get_filename_component(name ${file} NAME)
    configure_file(${source} ${build_folder}/${name} COPYONLY)
    install(FILES ${source} DESTINATION ${install_folder})
  endforeach()
endfunction()

# korvel_data_files(FILES <file>...)
function(korvel_data_files)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "FILES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_FILES)
    message(FATAL_ERROR "korvel_data_files: FILES <file>...")
  endif()
  korvel_copy_and_install(${CMAKE_RUNTIME_OUTPUT_DIRECTORY} ${KORVEL_INSTALL_DATADIR} ${arg_FILES})
endfunction()

# Plug-ins are machine code, which an install keeps below LIBDIR, in
# KORVEL_INSTALL_PLUGINDIR; the composer looks for its plugins folder among
# its data files, where a relative link leads there (so a moved tree keeps
# it). In the build tree the folder is beside the programs.
set(KORVEL_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/korvel/plugins)

# korvel_plugins(TARGETS <module target>... [FILES <file>...])
#
# Puts the plug-ins and the files that come with them (their sources) into
# the plugins folder beside the programs, and installs them.
function(korvel_plugins)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "" "TARGETS;FILES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_TARGETS)
    message(FATAL_ERROR "korvel_plugins: TARGETS <module target>... [FILES <file>...]")
  endif()
  set(build_folder ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/plugins)
  set_target_properties(${arg_TARGETS} PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${build_folder})
  install(TARGETS ${arg_TARGETS} LIBRARY DESTINATION ${KORVEL_INSTALL_PLUGINDIR})
  korvel_copy_and_install(${build_folder} ${KORVEL_INSTALL_PLUGINDIR} ${arg_FILES})
  # The link, made here and installed as a link.
  set(full_plugindir ${KORVEL_INSTALL_PLUGINDIR})
  if(NOT IS_ABSOLUTE ${full_plugindir})
    set(full_plugindir ${CMAKE_INSTALL_PREFIX}/${full_plugindir})
  endif()
  file(RELATIVE_PATH target ${KORVEL_FULL_DATADIR} ${full_plugindir})
  set(link ${CMAKE_BINARY_DIR}/package/links/plugins)
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/package/links)
  file(CREATE_LINK ${target} ${link} SYMBOLIC)
  install(FILES ${link} DESTINATION ${KORVEL_INSTALL_DATADIR})
endfunction()

# korvel_sim_document(NAME <file name> SIM <sim file> [DEPENDS <file>...])
#
# Writes the PDF NAME from the sim with the korgen of this build, each time
# the sim, a file in DEPENDS (the streams, pictures and texts it names) or
# korgen changes. korgen runs in the sim's folder, so the file names in the
# sim are relative to it. The build fails when korgen reports anything but a
# clean run. The PDF lands beside the programs and is installed into the
# doc folder.
function(korvel_sim_document)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "NAME;SIM" "DEPENDS")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_NAME OR NOT arg_SIM)
    message(FATAL_ERROR "korvel_sim_document: NAME <file name> SIM <sim file> [DEPENDS <file>...]")
  endif()
  get_filename_component(sim ${arg_SIM} ABSOLUTE)
  if(NOT sim MATCHES "\\.sim$")
    message(FATAL_ERROR "korvel_sim_document: ${arg_SIM} does not end in .sim")
  endif()
  set(depends)
  foreach(file IN LISTS arg_DEPENDS)
    get_filename_component(file ${file} ABSOLUTE)
    list(APPEND depends ${file})
  endforeach()
  set(output ${CMAKE_RUNTIME_OUTPUT_DIRECTORY}/${arg_NAME})
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -DKORGEN=$<TARGET_FILE:korgen> -DSIM=${sim} -DOUTPUT=${output}
            -DEPOCH=${KORVEL_DOCUMENT_EPOCH} -P ${KORVEL_MAKE_SIM_DOCUMENT}
    DEPENDS korgen ${sim} ${depends} ${KORVEL_MAKE_SIM_DOCUMENT}
    COMMENT "Writing ${arg_NAME} with korgen"
    VERBATIM)
  string(MAKE_C_IDENTIFIER "document_${arg_NAME}" target)
  add_custom_target(${target} ALL DEPENDS ${output})
  install(FILES ${output} DESTINATION ${CMAKE_INSTALL_DOCDIR})
endfunction()
