# The part that Debian's cross toolchains for Linux share.  The file that
# includes this one sets DEALHANDS_TRIPLET (the GNU triplet, which names
# the compilers and the target's root under /usr), CMAKE_SYSTEM_PROCESSOR
# and, for a target this machine cannot run, DEALHANDS_QEMU.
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
# libraries.
if(DEALHANDS_QEMU)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${DEALHANDS_QEMU} -L /usr/${DEALHANDS_TRIPLET})
endif()
