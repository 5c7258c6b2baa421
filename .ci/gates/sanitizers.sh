# needs: g++ cmake make libgtest-dev groff-base mandoc strace
# after:
# The whole suite built and run under AddressSanitizer and
# UndefinedBehaviorSanitizer.
. .ci/lib/workflow.sh
workflow sanitize
