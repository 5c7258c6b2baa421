# needs:
# after: sanitizers
# order: 90
# checks: a whole run of the program built under the sanitizers
# A whole run of the program built under the sanitizers.
build/sanitize/dealhands </dev/null >/dev/null
