# needs: clang-tidy
# after: dev
# clang-tidy on the program's own sources, with the developers' build's
# compile database.
clang-tidy --quiet -p build/dev src/*/*.cpp
