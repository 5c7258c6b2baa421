# needs: g++-aarch64-linux-gnu qemu-user googletest cmake make groff-base mandoc strace
# after:
# The whole suite built for 64-bit ARM and run under qemu.
. .ci/lib/workflow.sh
workflow aarch64
