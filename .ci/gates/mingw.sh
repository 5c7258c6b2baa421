# needs: g++-mingw-w64-x86-64 wine64 googletest cmake make groff-base mandoc tmux strace
# after:
# checks: the mingw workflow: the Windows build under wine, a real Windows console included
. .ci/lib/workflow.sh
workflow mingw
