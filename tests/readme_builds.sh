#!/bin/sh
# Checks that the README offers every build of packaging/targets and no
# other: each .deb's architecture in the release's list of .debs and
# where it says what dpkg --print-architecture prints, and each static
# program in its table of what uname -m prints.
# Usage: readme_builds.sh README TARGETS
set -eu
readme=$1
targets=$2

column() {
    awk -F ' *[|] *' -v column="$1" '!/^#/ && NF > 1 && $column != "-" { print $column }' "$targets" |
        sort
}

# Prints the paragraph of the README that begins with the text given,
# its lines joined.
paragraph() {
    awk -v start="$1" 'index($0, start) == 1 { on = 1 } on && /^$/ { exit } on' "$readme" |
        tr '\n' ' '
}

# compare WHAT EXPECTED ACTUAL
compare() {
    if [ "$2" != "$3" ]; then
        echo "$readme: $1 are \"$(echo $3)\", not the table's \"$(echo $2)\"" >&2
        exit 1
    fi
}

debs=$(column 2)
statics=$(column 3)

# "Each release has a `.deb` for each of A, B and C, a static program".
compare "the .debs of the release" "$debs" "$(paragraph 'Each release has' |
    sed 's/.*for each of \(.*\), a static program.*/\1/; s/ and /, /g' | tr ',' '\n' |
    sed 's/^ *//; s/ *$//' | sed '/^$/d' | sort)"
# "... which `dpkg --print-architecture` prints: `A` on ..., then:".
compare "the architectures that dpkg prints" "$debs" "$(paragraph 'machine'"'"'s architecture, which' |
    sed 's/.*prints:\(.*\)then:.*/\1/' | grep -o '`[^`]*`' | tr -d '`' | sort)"
# The table of what uname -m prints, and the program's name for it.
compare "the static programs of the table" "$statics" "$(awk -F '|' '
    /^[|] `uname -m` [|]/ { on = 1; next } on && !/^[|]/ { exit }
    on && !/^[|]---/ { gsub(/[` ]/, "", $3); print $3 }' "$readme" | sort)"
