# The part that Debian's cross toolchains for Linux share.  The file that
# includes this one sets DEALHANDS_TRIPLET (the GNU triplet, which names
# the compilers, the target's root under /usr and the toolchain file
# itself) and CMAKE_SYSTEM_PROCESSOR.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${DEALHANDS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${DEALHANDS_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${DEALHANDS_TRIPLET})

set(CMAKE_FIND_ROOT_PATH /usr/${DEALHANDS_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# With no binfmt_misc to hand the target's programs to qemu-user, the
# emulator is named, with the root that holds the target's loader and
# libraries.  The builds' table says which emulator runs them, if any.
file(STRINGS ${CMAKE_CURRENT_LIST_DIR}/../packaging/targets rows
    REGEX "^[^# ]+ +[^ ]+ +[^ ]+ +${DEALHANDS_TRIPLET}\\.cmake ")
if(NOT rows)
    message(FATAL_ERROR "packaging/targets has no build for ${DEALHANDS_TRIPLET}.cmake")
endif()
string(REGEX REPLACE "^[^ ]+ +[^ ]+ +[^ ]+ +[^ ]+ +" "" emulator "${rows}")
if(NOT emulator STREQUAL "-")
    separate_arguments(emulator UNIX_COMMAND "${emulator}")
    set(CMAKE_CROSSCOMPILING_EMULATOR ${emulator} -L /usr/${DEALHANDS_TRIPLET})
endif()
