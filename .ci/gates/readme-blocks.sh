# needs: mmdebstrap dpkg-dev
# after: package
# checks: the README's install blocks pasted line by line by a user with sudo in fresh minbase Debian 12 chroots, with the release's files: each line's status, the downloads left as they were, nothing left by a removal; and three planted blocks refused
. .ci/lib/chroot.sh
work=$PWD/build/readme-blocks
version=$(packaging/changelog Version)
debian=$(dpkg --print-architecture) processor=$(uname -m)
for root in "$work"/root-*; do drop_chroot "$root"; done
rm -rf "$work"
mkdir -p "$work"
trap 'for root in "$work"/root-*; do drop_mounts "$root"; done' EXIT
mmdebstrap --variant=minbase --include=sudo bookworm "$work/base.tar" http://deb.debian.org/debian \
    >"$work/base.log" 2>&1 || fail "no Debian 12 base: $(tail -n 5 "$work/base.log")"

# Prints the README's code block that holds the text given, "LINE TEXT"
# for each of its lines, with <version> and the <arch> given filled in.
#   block TEXT ARCH
block() {
    awk -v text="$1" '/^```/ { if (inside && index(body, text)) { printf "%s", body; found++ }
            inside = !inside; body = ""; next }
        inside { body = body NR "\t" $0 "\n" }
        END { exit found != 1 }' README.md | sed "s/<version>/$version/g; s/<arch>/${2:-}/g"
}

# Makes the fresh system NAME, with the user reader, whose sudo asks no
# password as a new user's would after the first, and the release's
# files in the user's home folder.
fresh() {
    local root=$work/root-$1
    mkdir "$root"
    tar -xf "$work/base.tar" -C "$root"
    mount -t proc proc "$root/proc"
    mount --bind /dev/pts "$root/dev/pts"
    chroot "$root" useradd --create-home --shell /bin/bash reader
    echo 'reader ALL=(ALL) NOPASSWD: ALL' >"$root/etc/sudoers.d/reader"
    cp build/release/dealhands_"$version"-1_"$debian".deb build/release/dealhands_"$version"-1.dsc \
        build/release/dealhands_"$version"{.orig.tar.gz,-1.debian.tar.xz} \
        "build/release/dealhands-$version-linux-$processor.tar.gz" "$root/home/reader/"
    chroot "$root" chown -R reader: /home/reader
    (cd "$root/home/reader" && ls) >"$root/tmp/names"
    (cd "$root/home/reader" && sha256sum -- * && stat -c '%n %i %Y' -- *) >"$root/tmp/downloads"
}

# Prints the paths of the system where an install of dealhands puts
# files: its own, and what the user's and the system's programs keep.
paths() {
    chroot "$1" find /usr/local /usr/games /opt /home/reader /usr/share/doc /usr/share/man /etc /var/games \
        \( -path /home/reader/.cache -prune -o -print \) 2>/dev/null | grep -E '^/(usr/local|usr/games|opt|home|var/games)/|dealhands' |
        sort || true
}

# Pastes the lines given, as block prints them, into a login shell of
# the user on the system NAME, one at a time, with yes for every answer;
# where the block removes what it installed, a path of dealhands' that
# it made and no package owns is left behind.
#   paste_block NAME [removes] <LINES
paste_block() {
    local root=$work/root-$1 number line before left status=0
    {
        echo 'checked() {'
        echo '    [ "$2" -eq 0 ] || { echo "README.md:$1 failed with status $2: $3" >&2 && exit 1; }'
        echo '    (cd ~ && mapfile -t names </tmp/names && sha256sum -- "${names[@]}" &&'
        echo '        stat -c "%n %i %Y" -- "${names[@]}") | cmp -s - /tmp/downloads ||'
        echo '        { echo "README.md:$1 changed the downloads: $3" >&2 && exit 1; }'
        echo '}'
        echo 'cd ~'
        while IFS=$'\t' read -r number line; do
            [[ -n $line && $line != '#'* ]] || continue
            printf 'echo %q\n%s\nchecked %s $? %q\n' "\$ $line" "$line" "$number" "$line"
        done
    } >"$root/tmp/block.sh"
    [[ -z ${2:-} ]] || before=$(paths "$root")
    timeout 1200 chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
        runuser -l reader -c 'bash /tmp/block.sh' < <(yes || true) >"$work/$1.log" 2>&1 || status=$?
    ((status == 0)) || { tail -n 15 "$work/$1.log" >&2 && return 1; }
    [[ -n ${2:-} ]] || return 0
    left=$(comm -13 <(echo "$before") <(paths "$root") | while read -r line; do
        chroot "$root" dpkg -S "$line" >/dev/null 2>&1 || echo "$line"
    done)
    [[ -z $left ]] || { echo "the $1 block left behind: $left" >&2 && return 1; }
}

fresh deb
block 'install ./dealhands_' "$debian" | paste_block deb removes || fail "the .deb's block failed"
fresh static
printf 'prose\tsudo apt-get update\nprose\tsudo apt-get install man-db\n' | paste_block static
block 'tar -xzf dealhands-' "$processor" | paste_block static removes || fail "the static program's block failed"
fresh source
block 'dpkg-source -x' | paste_block source || fail "the source package's block failed"
echo "readme-blocks: each install block works as pasted, and a removal leaves nothing behind"

# Each planted block must fail, at the line that it names.
# refused NAME TEXT: the block on standard input fails on the system
# NAME, with the text given.
refused() {
    [[ ! -f $work/$1.log ]] || mv "$work/$1.log" "$work/$1-pasted.log"
    ! paste_block "$1" 2>"$work/refused.log" || fail "the planted block on $1 passed"
    grep -q -- "$2" "$work/refused.log" || fail "the planted block on $1 failed otherwise: $(cat "$work/refused.log")"
    echo "readme-blocks: a planted block is refused: $(grep -m 1 '^README' "$work/refused.log")"
}
fresh planted
block 'install ./dealhands_' "$debian" | grep -v 'apt-get update$' | refused planted 'failed with status 100: sudo apt-get install ./dealhands_'
block 'tar -xzf dealhands-' "$processor" | awk -F '\t' '$2 ~ /^man -l/ { man = $0; next } { print } /rm -r/ { print man }' |
    refused static 'failed with status [0-9]*: man -l dealhands.6'
block 'dpkg-source -x' | sed '/mkdir dealhands-build/d; s|\.\./dealhands_|dealhands_|; s|cd \.\./\.\.$|cd ..|' |
    refused source 'changed the downloads: cd dealhands-.* && dpkg-buildpackage'
for root in "$work"/root-*; do drop_chroot "$root"; done
