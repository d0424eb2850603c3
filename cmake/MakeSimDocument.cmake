# SPDX-License-Identifier: Apache-2.0
# Runs korgen on one sim at build time (see korvel_sim_document):
#
#   cmake -DKORGEN=<korgen> -DSIM=<dir/name.sim> -DOUTPUT=<pdf> -DEPOCH=<seconds> -P MakeSimDocument.cmake
#
# korgen never overwrites a file and appends .pdf itself, so it writes a
# fresh name beside OUTPUT, which replaces OUTPUT only after a clean run.
foreach(var KORGEN SIM OUTPUT EPOCH)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "MakeSimDocument.cmake needs -D${var}=...")
  endif()
endforeach()

get_filename_component(folder ${SIM} DIRECTORY)
get_filename_component(stem ${SIM} NAME_WLE)
if(stem MATCHES "[ \t]")
  # korgen's INFILE ends at the first blank.
  message(FATAL_ERROR "${SIM}: a sim for korgen must have a name without blanks")
endif()

set(epoch ${EPOCH})
if(DEFINED ENV{SOURCE_DATE_EPOCH} AND NOT "$ENV{SOURCE_DATE_EPOCH}" STREQUAL "")
  set(epoch $ENV{SOURCE_DATE_EPOCH})
endif()

set(fresh ${OUTPUT}.korgen)
file(REMOVE ${fresh}.pdf)
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=${epoch} ${KORGEN} ${stem} ${fresh}
  WORKING_DIRECTORY ${folder}
  OUTPUT_VARIABLE said
  ERROR_VARIABLE said
  RESULT_VARIABLE status)

# A bad sim line is reported but does not change korgen's status, and a
# stream file that cannot be read only leaves its snippet empty: a help
# document with either is broken, so both stop the build.
if(NOT status EQUAL 0 OR said MATCHES "\nError [0-9]+ at position" OR said MATCHES "Could not read"
   OR NOT EXISTS ${fresh}.pdf)
  file(REMOVE ${fresh}.pdf)
  message(FATAL_ERROR "korgen could not make ${OUTPUT} from ${SIM} (status ${status}):\n${said}")
endif()
file(RENAME ${fresh}.pdf ${OUTPUT})
