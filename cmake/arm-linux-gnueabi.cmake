# Cross-builds for 32-bit ARM Linux with soft floating point, Debian's
# armel (Debian: g++-arm-linux-gnueabi).  Its code is ARMv5TE, which every
# 32-bit ARM runs, the ARMv6 of the Raspberry Pi Zero and Pi 1 included;
# the programs run under qemu-arm (Debian: qemu-user) as on a Pi Zero's
# processor.
set(DEALHANDS_TRIPLET arm-linux-gnueabi)
set(CMAKE_SYSTEM_PROCESSOR armv5tel)
set(DEALHANDS_QEMU qemu-arm -cpu arm1176)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
