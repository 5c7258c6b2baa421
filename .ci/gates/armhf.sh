# needs: g++-arm-linux-gnueabihf qemu-user googletest cmake make groff-base mandoc strace
# after:
# The whole suite built for 32-bit ARM (armhf) and run under qemu.
. .ci/lib/workflow.sh
workflow armhf
