# Runs the font generator on a folder without fonts: it must fail, name the missing file and
# leave no output behind.
file(REMOVE "${ACTUAL}")
execute_process(COMMAND "${GENERATOR}" --fonts "${FONTS}" --output "${ACTUAL}"
                RESULT_VARIABLE status ERROR_VARIABLE message)
if(status EQUAL 0)
  message(FATAL_ERROR "the generator succeeded without its fonts")
endif()
if(NOT message MATCHES "no-such-folder/8x13.pcf.gz: cannot read the font")
  message(FATAL_ERROR "unexpected message: ${message}")
endif()
if(EXISTS "${ACTUAL}")
  message(FATAL_ERROR "the generator wrote ${ACTUAL} although it failed")
endif()
