# needs: g++ cmake make libgtest-dev valgrind binutils
# after: dev
# checks: the program built with Fedora's and Arch's flags: the C library alone loaded, dev's table, at most twice the floor's cost
# The distributions' default flags for x86-64, less the files of GCC
# options that only their own systems have.

# name | compiler flags, for C and C++ | linker flags
flag_sets='fedora | -O2 -flto=auto -ffat-lto-objects -fexceptions -g -grecord-gcc-switches -pipe -Wall -Werror=format-security -Wp,-U_FORTIFY_SOURCE,-D_FORTIFY_SOURCE=3 -Wp,-D_GLIBCXX_ASSERTIONS -fstack-protector-strong -m64 -march=x86-64 -mtune=generic -fasynchronous-unwind-tables -fstack-clash-protection -fcf-protection -mtls-dialect=gnu2 -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer | -Wl,-z,relro -Wl,--as-needed -Wl,-z,pack-relative-relocs -Wl,-z,now -Wl,--build-id=sha1 -flto=auto
arch | -march=x86-64 -mtune=generic -O2 -pipe -fno-plt -fexceptions -Wp,-D_FORTIFY_SOURCE=3 -Wformat -Werror=format-security -fstack-clash-protection -fcf-protection -fno-omit-frame-pointer -mno-omit-leaf-frame-pointer -Wp,-D_GLIBCXX_ASSERTIONS | -Wl,-O1 -Wl,--sort-common -Wl,--as-needed -Wl,-z,relro -Wl,-z,now -Wl,-z,pack-relative-relocs'

second=1797898892
DEALHANDS_TEST_CLOCK=$second timeout 60 build/dev/tests/dealhands_fixed_clock </dev/null >build/dev/table-$second

while IFS='|' read -r name compiler_flags linker_flags; do
    name=$(echo $name)
    folder=build/flags-$name
    # Distributions build with no build type, so that their flags alone
    # apply.
    CFLAGS=$compiler_flags CXXFLAGS=$compiler_flags LDFLAGS=$linker_flags \
        cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE= -DBUILD_TESTING=ON >"$folder.log" 2>&1 ||
        fail "$name: the configure failed: $(tail -n 5 "$folder.log")"
    cmake --build "$folder" --target dealhands dealhands_fixed_clock >>"$folder.log" 2>&1 ||
        fail "$name: the build failed: $(tail -n 5 "$folder.log")"
    for program in "$folder/dealhands" "$folder/tests/dealhands_fixed_clock"; do
        needed=$(readelf -d "$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]$/\1/p' | paste -sd' ')
        [[ $needed == libc.so.6 ]] || fail "$name: $program loads $needed, not libc.so.6 alone"
    done
    DEALHANDS_TEST_CLOCK=$second timeout 60 "$folder/tests/dealhands_fixed_clock" </dev/null \
        >"$folder/table-$second"
    cmp build/dev/table-$second "$folder/table-$second" >"$folder/cmp" 2>&1 ||
        fail "$name: the table at $second is not build/dev's: $(cat "$folder/cmp")"
    echo "distro-flags: $name's build loads libc.so.6 alone and deals build/dev's table"
    PROGRAM=$folder/dealhands CFLAGS=$compiler_flags LDFLAGS=$linker_flags LIMIT=2 bench/ratio.sh ||
        fail "$name: a run costs more than twice the floor program's"
done <<<"$flag_sets"
