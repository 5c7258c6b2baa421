# needs: targets googletest cmake make groff-base mandoc tmux strace dpkg-dev
# after:
# checks: the cross workflow for each build of packaging/targets with yes in its suite column: the whole suite cross-built and run on this machine
# The whole suite built for each build of packaging/targets that its
# suite column names, with the cross preset and DEALHANDS_TARGET set to
# the build's name, and run here, under the emulator that its row names
# where it has one.
. .ci/lib/workflow.sh
. packaging/targets.sh
while IFS=$'\t' read -r name suite; do
    [[ $suite == yes ]] || continue
    DEALHANDS_TARGET=$name workflow cross
done < <(targets name suite)
