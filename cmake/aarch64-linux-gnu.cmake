# Cross-builds for 64-bit ARM Linux (Debian: g++-aarch64-linux-gnu); the
# programs run under qemu-user.
set(DEALHANDS_TRIPLET aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
