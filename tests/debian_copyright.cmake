# Checks that the Debian copyright file carries the license, in Debian's
# machine-readable form: the license's copyright line, and its text
# indented one space with each blank line as " .".
# Usage: cmake -DLICENSE=LICENSE -DCOPYRIGHT=packaging/debian/copyright
#            -P debian_copyright.cmake
file(READ ${LICENSE} license)
file(READ ${COPYRIGHT} copyright)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" holder "${license}")
set(holder "Copyright: ${CMAKE_MATCH_1}\n")
string(FIND "${license}" "Permission" body_start)
string(SUBSTRING "${license}" ${body_start} -1 body)
string(STRIP "${body}" body)
string(REPLACE "\n\n" "\n.\n" body "${body}")
string(REPLACE "\n" "\n " body "${body}")
set(body "License: Expat\n ${body}\n")
foreach(part holder body)
    string(FIND "${copyright}" "${${part}}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "${COPYRIGHT} does not hold, as the license has it:\n${${part}}")
    endif()
endforeach()
