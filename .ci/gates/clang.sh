# needs: clang cmake make libgtest-dev groff-base mandoc tmux strace
# after:
# checks: the clang workflow: the whole suite built with clang++ and libstdc++
. .ci/lib/workflow.sh
workflow clang
