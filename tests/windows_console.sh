#!/bin/sh
# Runs the Windows program in a real Windows console, cmd under wine in
# tmux, and types at each wait a line of commands that would create
# leak.txt, so that any of it that the wait left to cmd would show: long
# lines, lines whose CR LF or Ctrl-J fall where a read ends, a Ctrl-Z
# line, and a key in raw mode, after which the console must be as it was.
# Usage: windows_console.sh TMUX WINE PROGRAM CONSOLE-MODE SCRATCH-DIRECTORY
set -eu
tmux=$1
wine=$2
program=$3
console_mode=$4
scratch=$5
rm -rf "$scratch"
mkdir -p "$scratch"
cp "$program" "$scratch/dealhands.exe"
cp "$console_mode" "$scratch/console_mode.exe"

window() {
    "$tmux" -S "$scratch/socket" "$@"
}
trap 'window kill-server 2>/dev/null || true' EXIT
window new-session -d -x 200 -y 50 "cd '$scratch' && exec '$wine' cmd"

# Waits until the window shows the text given after the marker given, or
# fails after 60 seconds.
wait_for() {
    tries=0
    until window capture-pane -p -J -S - | sed -n "/$1/,\$p" | grep -qF -- "$2"; do
        tries=$((tries + 1))
        if [ "$tries" -gt 600 ]; then
            echo "timed out waiting for \"$2\" after \"$1\"; the window shows:" >&2
            window capture-pane -p -J -S - | tail -n 20 | cut -c 1-200 >&2
            exit 1
        fi
        sleep 0.1
    done
}

# Keys typed before cmd has started are lost.
wait_for "^Microsoft Windows" ">"

# Prints a line of the given length of commands that create leak.txt.
probe_line() {
    awk -v size="$1" 'BEGIN {
        while (length(line) < size) line = line "&echo LEAKED>leak.txt"
        printf "%s", substr(line, 1, size) }'
}

# Runs the command given, which runs the program, and types the keys
# given at its wait.  cmd's echo of a typed "^" hides it, so that a
# marker shows only once cmd has run it.
round=0
run() {
    round=$((round + 1))
    command=$1
    shift
    window send-keys "echo begin-$round-^ready" Enter
    wait_for "^begin-$round-ready" "begin-$round-ready"
    window send-keys "$command" Enter
    wait_for "^begin-$round-ready" "PLAYER 4:"
    "$@"
    window send-keys "echo end-$round-^ready" Enter
    wait_for "^begin-$round-ready" "end-$round-ready"
    if [ -e "$scratch/leak.txt" ]; then
        echo "cmd ran what the wait left of the line in round $round:" >&2
        window capture-pane -p -J -S - | sed -n "/^begin-$round-ready/,\$p" | cut -c 1-200 >&2
        exit 1
    fi
}

for length in 255 4000 4096 5000 9000; do
    line=$(probe_line "$length")
    run dealhands.exe window send-keys -l "$line" \; send-keys Enter
done
for length in 255 511; do
    line=$(probe_line "$length")
    run dealhands.exe window send-keys -l "$line" \; send-keys C-j \
        \; send-keys -l "&echo LEAKED>leak.txt" \; send-keys Enter
done
run dealhands.exe window send-keys C-z Enter

# In raw mode one key is the whole input.  The next keys wait until the
# program has ended, since one read in raw mode takes every key there is.
raw_key() {
    window send-keys x
    wait_for "^begin-$round-ready" "console_mode: ended with status 0"
}
run "console_mode.exe dealhands.exe" raw_key
line=$(probe_line 255)
run dealhands.exe window send-keys -l "$line" \; send-keys Enter
