# needs: g++-mingw-w64-x86-64 wine64 tmux googletest cmake make
# after:
# The Windows build: the unit tests and the program run under wine, and
# the program in a real Windows console, cmd under wine in tmux.
. .ci/lib/workflow.sh
workflow mingw
