# needs: g++-riscv64-linux-gnu qemu-user googletest cmake make groff-base mandoc strace
# after:
# The whole suite built for 64-bit RISC-V and run under qemu.
. .ci/lib/workflow.sh
workflow riscv64
