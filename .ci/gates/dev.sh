# needs: g++ cmake make libgtest-dev groff-base mandoc tmux strace libbenchmark-dev
# after:
# checks: the dev workflow: the tests and the benchmarks built with warnings as errors
. .ci/lib/workflow.sh
workflow dev
