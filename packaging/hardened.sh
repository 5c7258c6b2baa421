# The proofs of packaging/expected's hardened column: each word names a
# function hardened_WORD, given the row, the program, what follows an
# "=" in the word, and the build's folder.  objdump is
# binutils-multiarch's, which reads every processor's code.

# Makes every proof that the row names, and refuses the program for each
# that fails.
#   prove_hardened ROW PROGRAM BUILD
prove_hardened() {
    local row=$1 program=$2 build=$3 word
    for word in $(expected "$row" hardened); do
        [[ $word != - ]] || continue
        if declare -F "hardened_${word%%=*}" >/dev/null; then
            "hardened_${word%%=*}" "$row" "$program" "${word#*=}" "$build"
        else
            refuse "$row" "packaging/expected names $word, which is no proof"
        fi
    done
}

# Prints the name of a file that holds the program's code, disassembled
# once.
disassembled() {
    [[ -s $1.asm ]] || objdump -d --no-show-raw-insn "$1" >"$1.asm" 2>/dev/null
    echo "$1.asm"
}

# What no program shows, such as the level of the C library's checks,
# or stack clash probes where no frame of the program is large enough
# to be probed, is proved from the compile commands that built it: each
# of the flags given, the last word of its kind where the flag sets a
# macro, in the command of every source file of the program.
hardened_compiled() {
    local row=$1 commands=$4/compile_commands.json flag unproved
    if [[ ! -f $commands ]]; then
        refuse "$row" "its build left no compile commands, to prove ${3//,/ } from"
        return
    fi
    for flag in ${3//,/ }; do
        unproved=$(perl -MJSON::PP -e '
            local $/;
            open(my $in, "<", $ARGV[0]) or die "$ARGV[0]: $!\n";
            my ($flag, @unproved, $seen) = ($ARGV[1]);
            my ($macro) = $flag =~ /^-D(\w+)=/;
            for my $entry (@{ decode_json(<$in>) }) {
                next unless $entry->{file} =~ m{/src/};
                $seen = 1;
                my @words = split " ", $entry->{command};
                my @kind = defined $macro ? grep { /^-[DU]\Q$macro\E(=|$)/ } @words
                    : grep { $_ eq $flag } @words;
                push @unproved, $entry->{file} =~ s{.*/src/}{src/}r
                    unless @kind && $kind[-1] eq $flag;
            }
            print $seen ? "@unproved" : "no source file of the program";' "$commands" "$flag")
        [[ -z $unproved ]] || refuse "$1" "its program was not compiled with $flag: $unproved"
    done
}

# Debian's own check of a package's program: PIE, the stack protector,
# the C library's checks, RELRO and BIND_NOW.  Its check of control flow
# protection needs a property note that no program built on Debian 12
# can carry, since the C library's start files lack it.
hardened_hardening-check() {
    local report
    if ! report=$(hardening-check --nocfprotection --quiet "$2" 2>&1); then
        refuse "$1" "hardening-check finds its program lacking:$(sed 1d <<<"$report" | paste -sd,)"
    fi
}

hardened_nx-stack() {
    local flags
    flags=$(readelf -lW "$2" | awk '$1 == "GNU_STACK" { print $(NF - 1) }')
    [[ $flags == RW ]] ||
        refuse "$1" "its program's stack is not non-executable (GNU_STACK: ${flags:-none})"
}

hardened_relro() {
    readelf -lW "$2" | grep '^ *GNU_RELRO ' >/dev/null ||
        refuse "$1" "its program has no RELRO segment (GNU_RELRO)"
}

hardened_bind-now() {
    readelf -dW "$2" | grep -E '\(FLAGS\) +BIND_NOW|\(FLAGS_1\) +Flags:.* NOW' >/dev/null ||
        refuse "$1" "its program does not bind its symbols at start (BIND_NOW)"
}

# The compilers' names and versions are no part of a program.
hardened_no-ident() {
    local idents
    idents=$(grep -a -o 'GCC: ([^)]*) [^[:cntrl:]]*' "$2" | sort -u | paste -sd, || true)
    [[ -z $idents ]] || refuse "$1" "its program names its compilers: $idents"
}

# A frame larger than a page is probed as the stack grows, so that it
# cannot leap over the guard page: the wait's buffer is.
hardened_x86-stack-probe() {
    grep -A1 -E $'\tsub +\\$0x1000,%[er]sp$' "$(disassembled "$2")" |
        grep -E $'\tor[lq] +\\$0x0,\\(%[er]sp\\)$' >/dev/null ||
        refuse "$1" "its program has no stack clash probe (sub \$0x1000 then or \$0x0 on the stack)"
}

# With -fcf-protection every function that may be reached indirectly
# begins with endbr64, or endbr32.  The C runtime's start files bring
# some of their own, and a static program the C library's, so the proof
# is the project's own function that the stack probe is in: it begins
# with the instruction, then saves registers, then probes.
hardened_endbr() {
    local first
    # Where the program keeps its symbols, a function that begins with a
    # push shows its name right before.
    first=$(awk -v pattern=$'\tsub +\\$0x1000,%[er]sp$' '
        $0 ~ pattern { print before; exit }
        /\tpush / { next }
        /^[0-9a-f]+ <.*>:$/ { before = "push"; next }
        { before = $2 }' "$(disassembled "$2")")
    if [[ $first != "$3" ]]; then
        refuse "$1" "the function of its stack probe begins with ${first:-nothing}, not $3" \
            "(the program holds $(grep -c $'\t'"$3\$" "$(disassembled "$2")" || true) $3)"
    fi
}
hardened_endbr64() {
    hardened_endbr "$1" "$2" endbr64
}
hardened_endbr32() {
    hardened_endbr "$1" "$2" endbr32
}

# With -mbranch-protection=standard a function that saves its return
# address signs it first; neither the start files nor the C library do.
hardened_paciasp() {
    grep -q $'\tpaciasp$' "$(disassembled "$2")" ||
        refuse "$1" "its program signs no return address (no paciasp)"
}

# MinGW-w64's stack protector and checks are GCC's libssp, linked in,
# whose messages show that they are there.
hardened_ssp-strings() {
    local message
    for message in "*** stack smashing detected ***" "*** buffer overflow detected ***"; do
        grep -Fq "$message" "$2" ||
            refuse "$1" "its program lacks the stack protector's \"$message\""
    done
}

# Windows places the program at a random address, 64-bit wide, and
# runs no data as code.
hardened_pe-aslr-nx() {
    local flag flags
    flags=$(objdump -p "$2" | awk '/^DllCharacteristics/ { on = 1; next } on && /^\t\t/ { print $1 }
        on && !/^\t\t/ { on = 0 }' | paste -sd' ')
    for flag in HIGH_ENTROPY_VA DYNAMIC_BASE NX_COMPAT; do
        [[ " $flags " == *" $flag "* ]] || refuse "$1" "its program lacks $flag (it has: $flags)"
    done
}

# The program loads only the system's libraries, those given.
hardened_imports() {
    local imports
    imports=$(objdump -p "$2" | sed -n 's/^\tDLL Name: //p' | sort | paste -sd,)
    [[ $imports == "$(tr ',' '\n' <<<"$3" | sort | paste -sd,)" ]] ||
        refuse "$1" "its program loads $imports, not $3"
}
