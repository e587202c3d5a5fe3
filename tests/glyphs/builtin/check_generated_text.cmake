# Runs the font generator and fails unless its output equals the committed text byte for byte.
execute_process(COMMAND "${GENERATOR}" --output "${ACTUAL}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${GENERATOR} failed: ${status}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${EXPECTED}" "${ACTUAL}" RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "${EXPECTED} is not what ${GENERATOR} writes (see ${ACTUAL}); regenerate it")
endif()
