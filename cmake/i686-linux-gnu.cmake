# Cross-builds for 32-bit x86 Linux (Debian: g++-i686-linux-gnu).  The
# programs run on an x86-64 machine that has libc6-i386 and lib32stdc++6.
set(DEALHANDS_TRIPLET i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
