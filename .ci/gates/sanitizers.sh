# needs: g++ cmake make libgtest-dev groff-base mandoc tmux strace
# after:
# checks: the sanitize workflow: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer
. .ci/lib/workflow.sh
workflow sanitize
