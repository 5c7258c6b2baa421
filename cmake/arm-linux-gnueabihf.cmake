# Cross-builds for 32-bit ARM Linux with hardware floating point, Debian's
# armhf (Debian: g++-arm-linux-gnueabihf); the programs run under
# qemu-user.
set(DEALHANDS_TRIPLET arm-linux-gnueabihf)
set(CMAKE_SYSTEM_PROCESSOR armv7l)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
