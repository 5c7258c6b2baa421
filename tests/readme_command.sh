#!/bin/sh
# Prints a command that the README gives its readers: the line after
# the comment line "# NAME: ..." in one of its code blocks.  CI and the
# release check run the README's commands through it, so that the two
# cannot drift apart.  Fails where there is none.
# Usage: readme_command.sh NAME [README]
set -eu
awk -v key="# $1:" '
    inside && index($0, key) == 1 { getline; print; printed = 1; exit }
    /^```/ { inside = !inside }
    END { exit !printed }' "${2:-README.md}"
