# needs: valgrind g++ cmake make
# after:
# checks: that a whole run costs at most 1.5 times the floor program's instructions
# A whole run's instruction count against the floor program's.
bench/ratio.sh
