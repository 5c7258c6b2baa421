# needs: targets googletest cmake make groff-base mandoc tmux strace dpkg-dev
# after:
# checks: the cross workflow for each build of packaging/targets with yes in its suite column: the whole suite cross-built and run on this machine
. .ci/lib/workflow.sh
. packaging/targets.sh
while IFS=$'\t' read -r name suite; do
    [[ $suite == yes ]] || continue
    DEALHANDS_TARGET=$name workflow cross
done < <(targets name suite)
