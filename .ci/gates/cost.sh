# needs: valgrind g++ cmake make
# after:
# checks: that a whole run costs at most 1.5 times the floor program's instructions
bench/ratio.sh
