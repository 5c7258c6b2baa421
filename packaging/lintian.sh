#!/bin/sh
# Runs lintian on the files given with every tag shown, failing on any
# but those that lintian-accepted names, each with why.
#
#   packaging/lintian.sh FILE...
exec lintian --pedantic -I --fail-on error,warning,info,pedantic \
    --suppress-tags-from-file "$(dirname "$0")/lintian-accepted" "$@"
