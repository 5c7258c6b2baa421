# needs: g++-mingw-w64-x86-64 wine64 googletest cmake make
# after:
# The Windows build: the unit tests and the program run under wine.
. .ci/lib/workflow.sh
workflow mingw
