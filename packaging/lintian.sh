#!/bin/sh
# Runs lintian as the release holds its packages to it, on the files
# given (.deb, .dsc or .changes): every tag shown, the pedantic and
# informational ones too, and any tag but those that lintian-accepted
# names, each with why, fails.
#
#   packaging/lintian.sh FILE...
exec lintian --pedantic -I --fail-on error,warning,info,pedantic \
    --suppress-tags-from-file "$(dirname "$0")/lintian-accepted" "$@"
