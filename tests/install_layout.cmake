# Installs the build into a scratch prefix and checks where things land.
file(REMOVE_RECURSE ${PREFIX})
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX}
    RESULT_VARIABLE status
    OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed with status ${status}")
endif()
foreach(path bin/dealhands share/man/man6/dealhands.6)
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "${path} was not installed")
    endif()
endforeach()
# The installed program must run on its own, away from the build tree.
execute_process(
    COMMAND ${PREFIX}/bin/dealhands
    INPUT_FILE /dev/null
    RESULT_VARIABLE status
    OUTPUT_VARIABLE table)
string(LENGTH "${table}" size)
if(NOT status EQUAL 0 OR NOT size EQUAL 852)
    message(FATAL_ERROR "installed program: status ${status}, ${size} bytes of output")
endif()
file(REMOVE_RECURSE ${PREFIX})
