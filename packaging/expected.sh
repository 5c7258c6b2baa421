# Reads packaging/expected, the checker's table, for check-release.sh
# and CI's gates, which source this file.  @VERSION@ in the table stands
# for the CHANGELOG's newest version.

expected_table=$(dirname "${BASH_SOURCE[0]}")/expected
expected_version=$("$(dirname "${BASH_SOURCE[0]}")/changelog" Version)

# Prints the column named, by the table's heading line "# file | ...",
# of the row for the release file or CI build given, or of every row
# where the row is *; fails where there is no such row or column.
#   expected ROW COLUMN
expected() {
    awk -F ' *[|] *' -v name="$1" -v wanted="$2" -v version="${expected_version:?}" '
        /^# file *[|]/ { sub(/^# /, ""); for (i = 1; i <= NF; i++) if ($i == wanted) column = i; next }
        /^#/ || NF == 0 { next }
        !column { print "packaging/expected has no column " wanted > "/dev/stderr"; exit 2 }
        { gsub("@VERSION@", version, $1) }
        name == "*" || $1 == name { print $column; found = 1 }
        END { exit !found }' "$expected_table"
}

# Prints every release file that the table names, in its order.
expected_files() {
    expected '*' file | grep -v '^build/'
}

# Sets the array named first to the command that runs the program of the
# row given, the program being the third argument and the folder that
# holds it alone the fourth.  A chroot needs root, and a plain user is
# made root in a namespace of their own for it.
expected_run() {
    # The names are the caller's to choose, so these are unlike any.
    local -n expected_run_command=$1
    local expected_run_text
    expected_run_text=$(expected "$2" run)
    expected_run_text=${expected_run_text//PROGRAM/$3}
    expected_run_text=${expected_run_text//ROOT/${4:-}}
    read -ra expected_run_command <<<"$expected_run_text"
    if [[ ${expected_run_command[0]:--} == - ]]; then
        echo "packaging/expected: no command runs the program of $2" >&2
        return 1
    fi
    if [[ ${expected_run_command[0]} == chroot ]] && ((EUID != 0)); then
        expected_run_command=(unshare --map-root-user "${expected_run_command[@]}")
    fi
}

# Checks that what file(1) says of the program fits the row given, and
# says what it is instead where it does not.
expected_program() {
    local pattern description
    if ! pattern=$(expected "$1" program) || [[ $pattern == - ]]; then
        echo "packaging/expected: no row says what the program of $1 is" >&2
        return 1
    fi
    description=$(file -b "$2")
    if ! grep -q -- "$pattern" <<<"$description"; then
        echo "$1: its program is not \"$pattern\" but \"$description\"" >&2
        return 1
    fi
}
