# needs:
# after:
# checks: the dispatcher, on gates planted in a copy of .ci
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/packaging" "$scratch/bin"
cp -r .ci "$scratch/.ci"
rm "$scratch/.ci/gates/"*
cp packaging/targets packaging/targets.sh "$scratch/packaging/"
# plant NAME NEEDS AFTER COMMANDS: a gate, whose commands note its name in
# ran when they start.
plant() {
    printf '# needs:%s\n# after:%s\n# checks: the planted gate %s\necho %s >>ran\n%s\n' \
        "$2" "$3" "$1" "$1" "$4" >"$scratch/.ci/gates/$1.sh"
}
dispatch() {
    (cd "$scratch" && env -u CI CI_JOBS="${jobs:-1}" PATH="$scratch/bin:$PATH" bash .ci/run "$@") \
        >"$scratch/out" 2>&1
}
ran() {
    [[ $(paste -sd' ' "$scratch/ran" 2>/dev/null) == "$1" ]] ||
        fail "$2: the gates that ran were \"$(paste -sd' ' "$scratch/ran" 2>/dev/null)\", not \"$1\""
    rm -f "$scratch/ran"
}
plant first "" "" $'false\ntrue'
plant base "" "" ''
plant pipe "" " base" 'false | true'
plant uses "" " base" ''
plant later "" " pipe" ''
cat >"$scratch/.ci/lib/shared.sh" <<'PLANTED'
# A shared piece whose command fails.
shared() {
    false
}
PLANTED
plant shared "" "" $'. .ci/lib/shared.sh\nshared'
# A package that dpkg has not installed, or whose program is gone, is
# missing, and one without its documentation is not; dpkg is a stand-in here for the planted packages.
cat >"$scratch/bin/dpkg" <<'PLANTED'
#!/bin/sh
case "$2" in
dealhands-whole) ;;
dealhands-undocumented) echo 'missing     /usr/share/doc/dealhands-undocumented/README' ;;
dealhands-broken) echo 'missing     /usr/bin/dealhands-broken' ;;
dealhands-*) echo "dpkg: package '$2' is not installed" >&2 && exit 1 ;;
*) exec /usr/bin/dpkg "$@" ;;
esac
PLANTED
chmod +x "$scratch/bin/dpkg"
for package in whole undocumented broken missing; do
    plant "$package" " dealhands-$package" "" ''
done

# Each run: the gate file that it plants, if any, its arguments, the
# status it must give, the gates that must run, in order, and a text
# that its output must hold.
while IFS='|' read -r planted arguments status gates text; do
    [[ -z $planted ]] || printf '%b' "$planted" >"$scratch/.ci/gates/planted.sh"
    given=0
    # shellcheck disable=SC2086 # the arguments are words
    dispatch $arguments || given=$?
    ((given == status)) || fail "bash .ci/run $arguments gave status $given, not $status: $(tail -n 3 "$scratch/out")"
    ran "$gates" "bash .ci/run $arguments"
    grep -qF -- "$text" "$scratch/out" || fail "bash .ci/run $arguments did not say \"$text\": $(tail -n 3 "$scratch/out")"
    rm -f "$scratch/.ci/gates/planted.sh"
done <<'TABLE'
|first|1|first|ci: first: .ci/gates/first.sh:5: false (status 1)
|first|1|first|ci: failed: first
|shared|1|shared|ci: shared: .ci/gates/shared.sh:6, in .ci/lib/shared.sh:3: false (status 1)
|pipe|1|base pipe|ci: failed: pipe
|uses|0|base uses|ci: gate 'uses' passed in
|first uses|1|base first|ci: failed: first
|--keep-going first later uses|1|base first pipe uses|ci: gate 'later' not run, since 'pipe' failed
|--keep-going first later uses|1|base first pipe uses|ci: failed: first pipe later
|whole|0|whole|ci: 1 gates passed
|undocumented|0|undocumented|ci: 1 gates passed
|broken|1||lacks: dealhands-broken
|missing|1||lacks: dealhands-missing
|missing|1||ci: nothing was run
|uses no-such-gate|2||ci: no gate 'no-such-gate'; the gates are: base broken first
# needs:\n# after: no-such-gate\n# checks: x\n|uses|2||runs after 'no-such-gate', which is no gate
# needs:\n# after: planted\n# checks: x\n|uses|2||make a loop
# needs:\n# checks: x\n|uses|2||.ci/gates/planted.sh has no "# after:" line
TABLE

# Two gates that each wait for the other to start pass only together.
for pair in "left right" "right left"; do
    read -r gate other <<<"$pair"
    plant "$gate" "" "" "touch $gate.started
for ((second = 0; second < 120; second++)); do
    [[ ! -e $other.started ]] || exit 0
    sleep 1
done
exit 1"
done
rm -f "$scratch/"*.started
jobs=2 dispatch left right || fail "two gates were not run at once: $(tail -n 3 "$scratch/out")"
rm -f "$scratch/ran" "$scratch/"*.started "$scratch/.ci/gates/"{left,right}.sh

# A gate file dropped in is a gate: listed, with what it checks, and run
# by its name.
plant dropped "" "" ''
(cd "$scratch" && bash .ci/run --list) >"$scratch/list"
grep -q "^dropped  *the planted gate dropped$" "$scratch/list" ||
    fail "a gate file dropped in is not listed with what it checks"
dispatch dropped || fail "a gate file dropped in does not run: $(tail -n 3 "$scratch/out")"
ran "dropped" "a gate file dropped in"

echo "self-check: the dispatcher holds"
