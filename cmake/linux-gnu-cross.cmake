# Cross-builds for Linux with one of Debian's cross compilers: the build
# of packaging/targets that DEALHANDS_TARGET names, as the cross preset
# takes it from the environment, or -DDEALHANDS_TARGET=NAME gives it.
# Its row gives the Debian architecture, whose GNU triplet, as
# dpkg-architecture has it, names the compilers, the root of the
# target's libraries under /usr and the processor; and the emulator that
# runs the target's programs here: with no binfmt_misc to hand them to
# qemu-user, CMake is told of it.
if(NOT DEALHANDS_TARGET)
    message(FATAL_ERROR "Name the build of packaging/targets to cross-build: "
        "DEALHANDS_TARGET=NAME in the environment for the cross preset, or -DDEALHANDS_TARGET=NAME")
endif()
# The configure's test projects read this file anew, and need the name.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES DEALHANDS_TARGET)

# The row's debian and emulator columns, as packaging/targets.sh, the
# table's one reader, prints them, as dealhands_target_COLUMN.
foreach(column debian emulator)
    execute_process(COMMAND bash -c ". \"$0\" && target \"$1\" \"$2\""
            ${CMAKE_CURRENT_LIST_DIR}/../packaging/targets.sh ${DEALHANDS_TARGET} ${column}
        OUTPUT_VARIABLE dealhands_target_${column} OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "packaging/targets has no build ${DEALHANDS_TARGET}")
    endif()
endforeach()
execute_process(COMMAND dpkg-architecture -a${dealhands_target_debian} -qDEB_HOST_GNU_TYPE
    OUTPUT_VARIABLE triplet OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
execute_process(COMMAND dpkg --print-architecture
    OUTPUT_VARIABLE machine OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
if(failed OR NOT triplet)
    message(FATAL_ERROR "dpkg-architecture gives no GNU triplet for ${dealhands_target_debian}, "
        "the Debian architecture of ${DEALHANDS_TARGET}: is dpkg-dev installed?")
elseif(machine STREQUAL dealhands_target_debian)
    message(FATAL_ERROR "packaging/targets builds ${DEALHANDS_TARGET} with the machine's own "
        "compiler, with no toolchain file")
endif()

set(CMAKE_SYSTEM_NAME Linux)
string(REGEX REPLACE "-.*" "" CMAKE_SYSTEM_PROCESSOR ${triplet})
set(CMAKE_C_COMPILER ${triplet}-gcc)
set(CMAKE_CXX_COMPILER ${triplet}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${triplet})

set(CMAKE_FIND_ROOT_PATH /usr/${triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(NOT dealhands_target_emulator STREQUAL "-")
    separate_arguments(emulator UNIX_COMMAND "${dealhands_target_emulator}")
    set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator} -L /usr/${triplet})
endif()
