# SPDX-License-Identifier: Apache-2.0
# The files Korvel's programs use besides themselves, in two kinds:
#
# - data files (VELMOR.ERR, and the composer's lists and plug-ins): copied
#   beside the programs in the build tree, so that it runs as a portable
#   folder, and installed into KORVEL_INSTALL_DATADIR, where the installed
#   engine finds them (see engine/sim/datafiles.h);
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

# korvel_data_files(FILES <file>... [SUBFOLDER <folder>])
#
# Relative names are taken from the current source folder. SUBFOLDER puts
# the files into a folder of that name (for example plugins) both beside the
# programs and in the installed data folder.
function(korvel_data_files)
  cmake_parse_arguments(PARSE_ARGV 0 arg "" "SUBFOLDER" "FILES")
  if(arg_UNPARSED_ARGUMENTS OR NOT arg_FILES)
    message(FATAL_ERROR "korvel_data_files: FILES <file>... [SUBFOLDER <folder>]")
  endif()
  set(build_folder ${CMAKE_RUNTIME_OUTPUT_DIRECTORY})
  set(install_folder ${KORVEL_INSTALL_DATADIR})
  if(arg_SUBFOLDER)
    string(APPEND build_folder /${arg_SUBFOLDER})
    string(APPEND install_folder /${arg_SUBFOLDER})
  endif()
  foreach(file IN LISTS arg_FILES)
    get_filename_component(source ${file} ABSOLUTE)
    get_filename_component(name ${file} NAME)
    # configure_file reruns whenever the source changes.
    configure_file(${source} ${build_folder}/${name} COPYONLY)
    install(FILES ${source} DESTINATION ${install_folder})
  endforeach()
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
