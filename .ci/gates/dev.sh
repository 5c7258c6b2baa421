# needs: g++ cmake make libgtest-dev groff-base mandoc strace libbenchmark-dev
# after:
# The developers' workflow: the tests and the benchmarks built with
# warnings as errors, and a compile database for clang-tidy.
. .ci/lib/workflow.sh
workflow dev
