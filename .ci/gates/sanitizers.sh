# needs: g++ cmake make libgtest-dev {tests}
# after:
# order: 80
# makes: build/sanitize
# checks: the sanitize workflow: the whole suite under AddressSanitizer and UndefinedBehaviorSanitizer
# The whole suite built and run under AddressSanitizer and
# UndefinedBehaviorSanitizer.
. .ci/lib/workflow.sh
workflow sanitize
