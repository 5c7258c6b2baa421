# needs: {packages} googletest cmake make {tests}
# after:
# order: 50
# rows: suite
# makes: build/{name}
# checks: the cross workflow for {name}: the whole suite cross-built with {triplet}-g++ and run on this machine
# The whole suite built for the build of packaging/targets named ROW,
# with the cross preset, and run here, under the emulator that its row
# names where it has one.
. .ci/lib/workflow.sh
DEALHANDS_TARGET=$ROW workflow cross
