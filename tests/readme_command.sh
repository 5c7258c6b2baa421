#!/bin/sh
# Prints the first command under a heading of the README: the line after
# the first code fence that follows "## HEADING".  CI and the release
# check run the commands that the README gives its readers through it,
# so that the two cannot drift apart.  Fails where there is none.
# Usage: readme_command.sh HEADING [README]
set -eu
awk -v heading="## $1" '
    $0 == heading { found = 1 }
    found && /^```/ { getline; print; printed = 1; exit }
    END { exit !printed }' "${2:-README.md}"
