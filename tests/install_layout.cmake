# Installs the build into a scratch prefix and checks where things land:
# the program at PROGRAM and the manual page at PAGE, both relative to
# the prefix, as the install directories put them.
# Usage: cmake -DBUILD=dir -DPREFIX=dir -DCOMPONENT=Unspecified -DPROGRAM=bin/dealhands
#            -DPAGE=share/man/man6/dealhands.6 [-DEMULATOR=cmd] -P install_layout.cmake
file(REMOVE_RECURSE ${PREFIX})
# An install of everything writes its manifest, install_manifest.txt, in
# the build folder, where an earlier "sudo cmake --install" leaves one
# that only root may write.  An install of the one component that holds
# every file writes a manifest of its own name instead.
execute_process(
    COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${PREFIX} --component ${COMPONENT}
    RESULT_VARIABLE status
    OUTPUT_QUIET)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake --install failed with status ${status}")
endif()
foreach(path ${PROGRAM} ${PAGE})
    if(NOT EXISTS ${PREFIX}/${path})
        message(FATAL_ERROR "${path} was not installed")
    endif()
endforeach()
# The installed program must run on its own, away from the build tree.
execute_process(
    COMMAND ${EMULATOR} ${PREFIX}/${PROGRAM}
    INPUT_FILE /dev/null
    RESULT_VARIABLE status
    OUTPUT_VARIABLE table)
string(LENGTH "${table}" size)
include(${CMAKE_CURRENT_LIST_DIR}/geometry.cmake)
if(NOT status EQUAL 0 OR NOT size EQUAL table_bytes)
    message(FATAL_ERROR "installed program: status ${status}, ${size} bytes of output")
endif()
file(REMOVE_RECURSE ${PREFIX})
