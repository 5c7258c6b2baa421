# Runs the Windows program under an emulator and checks what a Windows
# user gets: the table in text mode, each of its line feeds written as
# CR LF, holding every card once, and status 0; and, when the
# table cannot be written, status 1 and the error line; and that the
# wait takes one byte of a pipe or a file, leaving the rest to the next
# reader.
# Usage: cmake -DEMULATOR=wine64 -DPROGRAM=dealhands.exe -DSCRATCH=dir
#            -P windows_run.cmake

file(MAKE_DIRECTORY ${SCRATCH})
include(${CMAKE_CURRENT_LIST_DIR}/geometry.cmake)

# The emulator's first start may set itself up and say so on stderr.
execute_process(COMMAND ${EMULATOR} ${PROGRAM}
    INPUT_FILE /dev/null OUTPUT_QUIET ERROR_QUIET TIMEOUT 120)

# Captured through files: execute_process would drop the CRs itself.
execute_process(COMMAND ${EMULATOR} ${PROGRAM} TIMEOUT 120
    INPUT_FILE /dev/null
    RESULT_VARIABLE status
    OUTPUT_FILE ${SCRATCH}/table
    ERROR_FILE ${SCRATCH}/errors)
file(READ ${SCRATCH}/errors errors)
file(SIZE ${SCRATCH}/table size)
# Line ends are counted in hex, since file(READ) drops a CR before a line
# feed.  Every byte is ASCII, so a hex match cannot straddle two bytes.
file(READ ${SCRATCH}/table bytes HEX)
string(REGEX MATCHALL "0d0a" crlf "${bytes}")
string(REGEX MATCHALL "0a" lf "${bytes}")
string(REGEX MATCHALL "0d" cr "${bytes}")
list(LENGTH crlf crlf)
list(LENGTH lf lf)
list(LENGTH cr cr)
if(NOT status EQUAL 0 OR NOT errors STREQUAL "" OR NOT size EQUAL table_windows_bytes
        OR NOT bytes MATCHES "^([0-7][0-9a-f])*$"
        OR NOT crlf EQUAL table_lines OR NOT lf EQUAL table_lines OR NOT cr EQUAL table_lines)
    message(FATAL_ERROR "status ${status}, ${size} bytes, ${crlf} CR LF, ${lf} LF, ${cr} CR, "
        "stderr \"${errors}\"")
endif()
file(READ ${SCRATCH}/table lines)

set(header "\n\n${table_heading}\n\n")
string(LENGTH "${header}" header_size)
string(SUBSTRING "${lines}" 0 ${header_size} top)
if(NOT top STREQUAL header)
    message(FATAL_ERROR "the heading differs:\n${lines}")
endif()

# Every row is a label of the geometry's width for each player; together
# they are the deck.
math(EXPR row_width "${table_players} * ${table_width}")
math(EXPR last_row "${table_rows} - 1")
math(EXPR last_player "${table_players} - 1")
set(seen)
foreach(row RANGE ${last_row})
    math(EXPR start "${header_size} + ${row} * (${row_width} + 1)")
    string(SUBSTRING "${lines}" ${start} ${row_width} body)
    math(EXPR end "${start} + ${row_width}")
    string(SUBSTRING "${lines}" ${end} 1 line_end)
    if(body MATCHES "\n" OR NOT line_end STREQUAL "\n")
        message(FATAL_ERROR "row ${row} is not ${row_width} characters: \"${body}\"")
    endif()
    foreach(player RANGE ${last_player})
        math(EXPR column "${player} * ${table_width}")
        string(SUBSTRING "${body}" ${column} ${table_width} cell)
        list(APPEND seen "${cell}")
    endforeach()
endforeach()
set(deck)
foreach(suit spade heart diamond club)
    foreach(rank A 2 3 4 5 6 7 8 9 10 J Q K)
        set(label "${suit} ${rank}                                        ")
        string(SUBSTRING "${label}" 0 ${table_width} label)
        list(APPEND deck "${label}")
    endforeach()
endforeach()
list(SORT seen)
list(SORT deck)
math(EXPR end "${header_size} + ${table_rows} * (${row_width} + 1)")
string(SUBSTRING "${lines}" ${end} -1 tail)
if(NOT seen STREQUAL deck OR NOT tail STREQUAL "\n")
    message(FATAL_ERROR "the table does not hold every card once:\n${lines}")
endif()

execute_process(COMMAND ${EMULATOR} ${PROGRAM} TIMEOUT 120
    INPUT_FILE /dev/null
    OUTPUT_FILE /dev/full
    RESULT_VARIABLE status
    ERROR_FILE ${SCRATCH}/errors)
file(READ ${SCRATCH}/errors errors HEX)
string(HEX "dealhands: write error: No space left on device\r\n" expected)
if(NOT status EQUAL 1 OR NOT errors STREQUAL expected)
    message(FATAL_ERROR "to /dev/full: status ${status}, stderr in hex ${errors}")
endif()

# The program and then cat read the same input, from a pipe and from a
# file whose offset they share.  The wait takes one byte, a CR as any
# other: text mode would take a CR and a line feed as one character, or
# lose the byte after a lone CR.  The rest is compared in hex, since
# CMake drops a CR before a line feed.
foreach(input "y\nnext\n" "\r\nREST" "\rxREST")
    string(SUBSTRING "${input}" 1 -1 left)
    string(HEX "${left}" left)
    file(WRITE ${SCRATCH}/input "${input}")
    foreach(kind pipe file)
        if(kind STREQUAL "pipe")
            set(script [[cat "$0" | { "$@" >/dev/null; cat >"$0.rest"; }]])
        else()
            set(script [[{ "$@" >/dev/null; cat >"$0.rest"; } <"$0"]])
        endif()
        execute_process(COMMAND sh -c "${script}" ${SCRATCH}/input ${EMULATOR} ${PROGRAM} TIMEOUT 120
            RESULT_VARIABLE status)
        file(READ ${SCRATCH}/input.rest rest HEX)
        if(NOT status EQUAL 0 OR NOT rest STREQUAL left)
            message(FATAL_ERROR "from a ${kind} of ${input}: status ${status}, "
                "the next reader got ${rest} in hex, not ${left}")
        endif()
    endforeach()
endforeach()
