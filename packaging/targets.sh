# Reads packaging/targets, the builder's table, for the scripts and CI
# gates that build, test or deal with its rows, which source this file.
# The columns are named by the table's own heading line, "# name | ...".

targets_table=$(dirname "${BASH_SOURCE[0]}")/targets

# Prints the columns given of every row, in the table's order, one row a
# line, the columns separated by tabs; fails on a column that the table
# does not have.
#   targets COLUMN...
targets() {
    awk -F ' *[|] *' -v wanted="$*" '
        function trimmed(text) { gsub(/^ +| +$/, "", text); return text }
        /^# name *[|]/ {
            sub(/^# /, "")
            for (i = 1; i <= NF; i++) position[trimmed($i)] = i
            count = split(wanted, columns, " ")
            for (i = 1; i <= count; i++) {
                if (!(columns[i] in position)) {
                    print "packaging/targets has no column " columns[i] > "/dev/stderr"
                    failed = 1
                    exit
                }
            }
            next
        }
        /^#/ || NF == 0 { next }
        {
            line = trimmed($position[columns[1]])
            for (i = 2; i <= count; i++) line = line "\t" trimmed($position[columns[i]])
            print line
        }
        END { exit failed || !count }' "$targets_table"
}

# Prints one column of the row named, or fails where there is no such
# row.
#   target NAME COLUMN
target() {
    local name value
    while IFS=$'\t' read -r name value; do
        if [[ $name == "$1" ]]; then
            echo "$value"
            return 0
        fi
    done < <(targets name "$2")
    echo "packaging/targets has no build $1" >&2
    return 1
}

# Prints the GNU triplet of Debian's compiler for the Debian architecture
# given, as dpkg-architecture has it.
#   triplet DEBIAN
triplet() {
    dpkg-architecture -a"$1" -qDEB_HOST_GNU_TYPE 2>/dev/null
}
