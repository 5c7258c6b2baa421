# Cross-builds for 32-bit ARM Linux with soft floating point, Debian's
# armel (Debian: g++-arm-linux-gnueabi), whose code is ARMv5TE, which
# every 32-bit ARM runs; the programs run under qemu-user.
set(DEALHANDS_TRIPLET arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
