# needs: valgrind
# after: dev
# order: 100
# checks: a whole run of the developers' build under valgrind's memory checker
# A whole run of the developers' build under valgrind's memory checker.
valgrind --quiet --error-exitcode=1 --leak-check=full build/dev/dealhands </dev/null >/dev/null
