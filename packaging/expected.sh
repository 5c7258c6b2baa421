# Reads packaging/expected, the checker's table, for check-release.sh
# and CI's gates, which source this file.  @VERSION@ in the table stands
# for the CHANGELOG's newest version.

expected_table=$(dirname "${BASH_SOURCE[0]}")/expected
expected_version=$("$(dirname "${BASH_SOURCE[0]}")/changelog" Version)

# Prints the column (file, program, depends, run, hardened or holds) of
# the row for the release file or CI build given; fails where there is no
# such row.
expected() {
    local column
    case $2 in
    file) column=1 ;;
    program) column=2 ;;
    depends) column=3 ;;
    run) column=4 ;;
    hardened) column=5 ;;
    holds) column=6 ;;
    *) return 2 ;;
    esac
    awk -F ' *[|] *' -v name="$1" -v column=$column -v version="${expected_version:?}" '
        /^#/ || NF == 0 { next }
        { gsub("@VERSION@", version, $1) }
        $1 == name { print $column; found = 1 }
        END { exit !found }' "$expected_table"
}

# Prints every release file that the table names, in its order.
expected_files() {
    awk -F ' *[|] *' -v version="${expected_version:?}" '
        /^#/ || NF == 0 || $1 ~ /^build\// { next }
        { gsub("@VERSION@", version, $1); print $1 }' "$expected_table"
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
