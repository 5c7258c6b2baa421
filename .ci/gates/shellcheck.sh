# needs: shellcheck git file
# after:
# checks: shellcheck at warning level on every shell script, which must refuse a planted finding
# .shellcheckrc names bash for the gate files, which have no #! line;
# an unpacked tarball has no git.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    mapfile -t files < <(git ls-files)
else
    mapfile -t files < <(find . -path ./build -prune -o -type f -print | sed 's|^\./||')
fi
scripts=()
for file in "${files[@]}"; do
    if [[ $file == *.sh ]] || file -b --mime-type "$file" | grep -qx text/x-shellscript; then
        scripts+=("$file")
    fi
done
((${#scripts[@]} > 0)) || fail "no shell scripts found to check"
planted=build/shellcheck-planted/planted.sh
mkdir -p "${planted%/*}"
printf '#!/bin/sh\n# A variable that is never used.\nunused=1\n' >"$planted"
status=0
shellcheck -S warning "$planted" "${scripts[@]}" >build/shellcheck.log 2>&1 || status=$?
grep -q "^In $planted line" build/shellcheck.log && ((status != 0)) ||
    fail "shellcheck passed $planted, which sets a variable that nothing uses"
if grep '^In ' build/shellcheck.log | grep -v "^In $planted line" >/dev/null; then
    sed "/^In $(sed 's|/|\\/|g' <<<"$planted") line/,/^$/d" build/shellcheck.log >&2
    fail "shellcheck finds these scripts lacking"
fi
echo "shellcheck: ${#scripts[@]} scripts hold no finding"
