#!/usr/bin/env bash
# Runs lintian with every tag shown, pedantic and informational ones
# included, on the packages given (.deb, .dsc or .changes files), and
# fails on any tag but those accepted below, each of which only what a
# person must still give the project can remove (RELEASING.md says
# what); it names each accepted tag it saw.
#
#   packaging/lintian.sh FILE...
set -euo pipefail

# tag                                     why it stays
accepted='
initial-upload-closes-no-bugs             a first upload closes its ITP bug, which a Debian maintainer files
no-homepage-field                         the project has no homepage yet
upstream-metadata-missing-bug-tracking    the project has no public bug tracker yet
upstream-metadata-missing-repository      the project has no public repository yet
'

# lintian fails here only where it cannot check.
if ! report=$(lintian --pedantic -I --fail-on none "$@" 2>&1); then
    echo "$report" >&2
    echo "lintian: could not check $*" >&2
    exit 1
fi
report=$(grep -v '^running with root privileges' <<<"$report" || true)
if [[ -n $report ]]; then
    echo "$report"
fi
refused=0
while read -r severity _ tag _; do
    [[ $severity == [EWIPX]: ]] || continue
    why=$(awk -v tag="$tag" '$1 == tag { $1 = ""; sub(/^ /, ""); print }' <<<"$accepted")
    if [[ -n $why ]]; then
        echo "lintian: accepted $tag: $why"
    else
        echo "lintian: refused $tag" >&2
        refused=1
    fi
done < <(sed 's/ source:/-source/' <<<"$report")
exit "$refused"
