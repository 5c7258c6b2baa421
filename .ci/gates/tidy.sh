# needs: clang-tidy
# after: dev
# checks: clang-tidy on the program's own sources, and that it refuses a planted finding
planted=$PWD/build/tidy-planted/planted.cpp
mkdir -p "${planted%/*}"
cat >"$planted" <<'PLANTED'
// A comparison with 0 where a null pointer is meant.
int planted(const int *pointer)
{
    return pointer == 0 ? 1 : 2;
}
PLANTED
# The database, with the planted source compiled as the first source of
# the program's is.
first=$(grep -m 1 '"file": ".*/src/' build/dev/compile_commands.json | sed 's/.*"file": "\(.*\)".*/\1/')
sed '$d' build/dev/compile_commands.json >"${planted%/*}/compile_commands.json"
awk -v file="$first" -v planted="$planted" '
    /^\{/ { entry = "" } { entry = entry $0 "\n" }
    /^\}/ && index(entry, "\"file\": \"" file "\"") { gsub(file, planted, entry); printf ",\n%s", entry }
    ' build/dev/compile_commands.json | sed 's/^},$/}/' >>"${planted%/*}/compile_commands.json"
echo "]" >>"${planted%/*}/compile_commands.json"
status=0
clang-tidy --quiet -p "${planted%/*}" "$planted" src/*/*.cpp >build/tidy.log 2>&1 || status=$?
grep -q "^$planted:.*\[modernize-use-nullptr" build/tidy.log && ((status != 0)) ||
    fail "clang-tidy passed $planted, which compares a pointer with 0: $(tail -n 5 build/tidy.log)"
if grep -E '^[^ ]+:[0-9]+:[0-9]+: (warning|error):' build/tidy.log | grep -v "^$planted:" >&2; then
    fail "clang-tidy finds the program's sources lacking"
fi
