# needs: valgrind g++ cmake make
# after:
# A whole run's instruction count against the floor program's.
bench/ratio.sh
