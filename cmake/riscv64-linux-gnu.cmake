# Cross-builds for 64-bit RISC-V Linux (Debian: g++-riscv64-linux-gnu); the
# programs run under qemu-user.
set(DEALHANDS_TRIPLET riscv64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
