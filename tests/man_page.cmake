# Renders the manual page with every groff warning enabled and fails on
# any output at all, so that a markup slip is caught before it ships.
# Its header must name the page and the games' volume, and its footer
# the program at the version given, the date and the page, whatever
# system and groff render it: the macros' own defaults name the system.
# Bold and underlining are left out, as groff 1.23 underlines the title.
execute_process(
    COMMAND ${GROFF} -man -ww -z ${PAGE}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
    message(FATAL_ERROR "groff (status ${status}) on ${PAGE}:\n${output}")
endif()
execute_process(
    COMMAND ${GROFF} -man -Tascii -P-cbou ${PAGE}
    RESULT_VARIABLE status
    OUTPUT_VARIABLE output
    ERROR_VARIABLE errors)
string(STRIP "${output}" output)
string(REGEX MATCH "^[^\n]*" header "${output}")
string(REGEX REPLACE ".*\n" "" footer "${output}")
if(NOT status EQUAL 0
        OR NOT header MATCHES "^DEALHANDS\\(6\\) +Games Manual +DEALHANDS\\(6\\)$"
        OR NOT footer MATCHES "^dealhands ${VERSION} +[0-9]+-[0-9]+-[0-9]+ +DEALHANDS\\(6\\)$")
    message(FATAL_ERROR "the header of ${PAGE} is \"${header}\" and its footer \"${footer}\", "
        "not the page's, the games' volume's and dealhands ${VERSION}'s${errors}")
endif()
