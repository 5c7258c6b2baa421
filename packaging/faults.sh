# The faults of the release check and of its proofs, which source this
# file: each is printed on a line of its own that names the file, and
# counted in the file that faults names, which every job of a check
# shares; the caller sets it, and fails where it is not empty.

# Refuses the file given, for the reason given.
#   refuse FILE REASON...
refuse() {
    local file=$1
    shift
    echo "check-release: $file: $*" >&2
    echo "$file" >>"${faults:?no file of faults}"
}

# Refuses a file for each line that one text has and the other lacks,
# the first being what the file must hold, the second what it holds.
#   differences FILE WHAT EXPECTED ACTUAL
differences() {
    local line
    while IFS= read -r line; do
        refuse "$1" "${2:+$2 }$line"
    done < <(diff --unchanged-line-format= --old-line-format=$'lacks "%l", which it must have\n' \
        --new-line-format=$'has "%l", which it must not\n' "$3" "$4" || true)
}

# Prints the packages that a .buildinfo records, "NAME VERSION" a line.
recorded_toolchain() {
    awk '/^[^ ]/ { on = /^Installed-Build-Depends:/; next }
        on { sub(/^ /, ""); sub(/,$/, ""); gsub(/[()=]/, ""); print $1, $2 }' "$1"
}
