# Renders the manual page with every groff warning enabled and fails on
# any output at all, so that a markup slip is caught before it ships.
# Its footer must name the program at the version given, whatever
# system renders it, where groff puts the system's name.
execute_process(
    COMMAND ${GROFF} -mdoc -ww -z ${PAGE}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "groff (status ${status}) on ${PAGE}:\n${output}")
endif()
execute_process(
    COMMAND ${GROFF} -mdoc -Tascii -P-c ${PAGE}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
string(STRIP "${output}" output)
string(REGEX REPLACE ".*\n" "" footer "${output}")
# The footer begins with it; what groff puts at its other end varies.
if(NOT status EQUAL 0 OR NOT footer MATCHES "^dealhands ${VERSION} ")
    message(FATAL_ERROR "the footer of ${PAGE} is \"${footer}\", "
        "not one that names dealhands ${VERSION}${errors}")
endif()
