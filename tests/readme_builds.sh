#!/usr/bin/env bash
# Checks that the README offers every build of packaging/targets, read
# through packaging/targets.sh, and no other.
# Usage: readme_builds.sh README TARGETS-READER
set -eu
readme=$1
# shellcheck source=packaging/targets.sh
. "$2"

# Prints the text of the README's paragraph or list item that holds the
# text given, from just after that text, on one line.  A blank line
# before each list item makes each item a paragraph of its own.
after() {
    awk '/^- / { print "" } 1' "$readme" |
        awk -v RS= -v text="$1" 'index($0, text) { gsub(/\n/, " "); print substr($0, index($0, text) + length(text)); exit }'
}

# compare WHAT EXPECTED ACTUAL
compare() {
    if [ "$2" != "$3" ]; then
        echo "$readme: $1 are \"$(echo $3)\", not the table's \"$(echo $2)\"" >&2
        exit 1
    fi
}

debs=$(targets debian deb | awk -F '\t' '$2 != "-" { print $1 }' | sort)
statics=$(targets static | sort)

# "the package for each of A, B and C."
compare "the .debs of the release" "$debs" "$(after 'the package for each of' |
    sed 's/\..*//; s/ and /, /g' | tr ',' '\n' | sed 's/^ *//; s/ *$//' | sed '/^$/d' | sort)"
# "... what `dpkg --print-architecture` prints: `A` on ..., `B` on ...."
compare "the architectures that dpkg prints" "$debs" "$(after 'what `dpkg --print-architecture` prints:' |
    sed 's/\..*//' | grep -o '`[^`]*`' | tr -d '`' | sort)"
# "`<arch>` is what `uname -m` prints: `A` (...); `B`, also for `b`; ...".
compare "the static programs" "$statics" "$(after 'is what `uname -m` prints:' |
    sed 's/\.$//' | tr ';' '\n' | sed -n 's/^ *`\([^`]*\)`.*/\1/p' | sort)"
