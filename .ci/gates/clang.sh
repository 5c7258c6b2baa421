# needs: clang cmake make libgtest-dev groff-base mandoc strace
# after:
# The whole suite built with clang++ and libstdc++, warnings as errors.
. .ci/lib/workflow.sh
workflow clang
