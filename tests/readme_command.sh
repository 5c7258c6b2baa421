#!/bin/sh
# Prints the command of the README's code blocks that follows the line
# "# NAME: ...", so that CI and the release check run the README's own.
# Usage: readme_command.sh NAME [README]
set -eu
awk -v key="# $1:" '
    inside && index($0, key) == 1 { getline; print; printed = 1; exit }
    /^```/ { inside = !inside }
    END { exit !printed }' "${2:-README.md}"
