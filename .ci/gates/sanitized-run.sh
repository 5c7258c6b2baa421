# needs:
# after: sanitizers
# A whole run of the program built under the sanitizers.
build/sanitize/dealhands </dev/null >/dev/null
