# needs: clang-tidy
# after: dev
# order: 110
# checks: clang-tidy on the program's own sources
# clang-tidy on the program's own sources, with the developers' build's
# compile database.
clang-tidy --quiet -p build/dev src/*/*.cpp
