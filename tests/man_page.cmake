# Renders the manual page with every groff warning enabled and fails on
# any output at all, so that a markup slip is caught before it ships.
execute_process(
    COMMAND ${GROFF} -mdoc -ww -z ${PAGE}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "groff (status ${status}) on ${PAGE}:\n${output}")
endif()
