# needs: g++-i686-linux-gnu libc6-i386 lib32stdc++6 googletest cmake make groff-base mandoc strace
# after:
# The whole suite built for 32-bit x86 and run on this machine.
. .ci/lib/workflow.sh
workflow m32
