# cmake -DTOOL=cardcal-export -DOUT=cardcal-export.1 -P WriteManual.cmake
# writes OUT.gz, the tool's manual page as the tool itself prints it.
execute_process(COMMAND ${TOOL} --manual OUTPUT_FILE ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TOOL} --manual failed: ${result}")
endif()
execute_process(COMMAND gzip -9nf ${OUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "gzip failed: ${result}")
endif()
