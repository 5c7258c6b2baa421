# needs: {packages} googletest cmake make {tests}
# after:
# order: 50
# rows: preset
# makes: build/{preset}
# checks: the {preset} workflow: the whole suite cross-built with {triplet}-g++ and run on this machine
# The whole suite built for the build of packaging/targets named ROW,
# with its preset, and run here, under the emulator that its row names
# where it has one.
. packaging/targets.sh
. .ci/lib/workflow.sh
workflow "$(target "$ROW" preset)"
