#!/bin/sh
# The installed quorvel-start in the tree $1, with a scratch HOME and data
# home under $2 and a stand-in program that records where and how it was
# started: the copy appears once, is left alone, is renewed with --neu (the
# old one kept), QUORVEL_DB is honoured.
set -eu
root=$1 scratch=$2
launcher=$root/usr/bin/quorvel-start
sample=$root/usr/share/quorvel/welt.sdb
rm -rf -- "$scratch"
mkdir -p -- "$scratch/home" "$scratch/data"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cat >"$scratch/program" <<'PROGRAM'
#!/bin/sh
{ pwd; echo "$#:$*"; } >"$QUORVEL_TEST_LOG"
PROGRAM
chmod +x "$scratch/program"
log=$scratch/log
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" QUORVEL_PROGRAM="$scratch/program" \
  QUORVEL_TEST_LOG="$log"
unset QUORVEL_DB QUORVEL_WORKDIR QUORVEL_SAMPLE
work=$XDG_DATA_HOME/quorvel
today=$(date +%Y-%m-%d)

# Runs the launcher; $1 is the expected exit status, the rest its arguments.
start() {
  want=$1; shift
  rm -f -- "$log"
  set +e
  "$launcher" "$@" 2>"$scratch/stderr"
  got=$?
  set -e
  [ "$got" = "$want" ] || { fail "quorvel-start $* exited $got, not $want"; cat "$scratch/stderr" >&2; }
}
started_in() {
  [ -f "$log" ] && [ "$(sed -n 1p "$log")" = "$1" ] || fail "${2:-the program} was not started in $1"
}

# First start: a copy of the installed sample, the program in that folder.
start 0
cmp -s "$sample" "$work/welt.sdb" || fail "no copy of the sample in $work"
started_in "$work"
[ "$(sed -n 2p "$log")" = "0:" ] || fail "the program got arguments: $(sed -n 2p "$log")"
[ -w "$work/welt.sdb" ] || fail "the copy is not writable"

# Second start: a pupil's copy is never replaced.
echo changed >>"$work/welt.sdb"
cp "$work/welt.sdb" "$scratch/changed.sdb"
start 0
cmp -s "$scratch/changed.sdb" "$work/welt.sdb" || fail "the second start replaced the copy"
started_in "$work"

# --neu keeps the old copy under a dated name, a second one on the same day too,
# and passes the other arguments on to the program.
start 0 --neu -platform offscreen
cmp -s "$sample" "$work/welt.sdb" || fail "--neu took no fresh copy"
cmp -s "$scratch/changed.sdb" "$work/welt-$today.sdb" || fail "--neu did not keep the old copy as welt-$today.sdb"
[ "$(sed -n 2p "$log")" = "2:-platform offscreen" ] || fail "arguments not passed on: $(sed -n 2p "$log")"
echo again >>"$work/welt.sdb"
: >"$work/welt.sdb-journal"
start 0 --neu
[ -f "$work/welt-$today-2.sdb" ] && cmp -s "$scratch/changed.sdb" "$work/welt-$today.sdb" ||
  fail "a second --neu on the same day overwrote the first kept copy"
# A journal left by a crashed run travels with its database, never stays beside the fresh one.
[ ! -e "$work/welt.sdb-journal" ] && [ -e "$work/welt-$today-2.sdb-journal" ] ||
  fail "the old journal was not moved with the old copy"

# QUORVEL_DB: a teacher's own file (read-only here) is copied instead of the sample.
printf 'own database' >"$scratch/own.sdb"
chmod 444 "$scratch/own.sdb"
QUORVEL_DB=$scratch/own.sdb start 0 --neu
cmp -s "$scratch/own.sdb" "$work/welt.sdb" || fail "QUORVEL_DB was not copied"
[ -w "$work/welt.sdb" ] || fail "the copy of a read-only QUORVEL_DB is not writable"
# A file to copy changed after the copy was taken: the copy stays, a hint tells how to renew it.
touch -d '+1 hour' "$scratch/own.sdb"
QUORVEL_DB=$scratch/own.sdb start 0
cmp -s "$scratch/own.sdb" "$work/welt.sdb" || fail "the copy did not stay"
grep -q -- '--neu' "$scratch/stderr" || fail "no hint that the file to copy is newer than the copy"
touch -d '-1 hour' "$scratch/own.sdb"
QUORVEL_DB=$scratch/own.sdb start 0
[ ! -s "$scratch/stderr" ] || fail "a start on an up-to-date copy printed: $(cat "$scratch/stderr")"

# A missing database to copy stops the launcher before the program could
# create an empty welt.sdb.
rm -rf -- "$scratch/data2"
XDG_DATA_HOME=$scratch/data2 QUORVEL_DB=$scratch/missing.sdb start 1
[ ! -f "$log" ] || fail "the program started without a database to copy"
[ ! -e "$scratch/data2/quorvel/welt.sdb" ] || fail "a welt.sdb appeared without a database to copy"

# No (or a relative) XDG_DATA_HOME: the default folder under HOME.
for value in "" relative/path; do
  XDG_DATA_HOME=$value start 0
  cmp -s "$sample" "$HOME/.local/share/quorvel/welt.sdb" ||
    fail "XDG_DATA_HOME='$value' did not fall back to ~/.local/share/quorvel"
  started_in "$HOME/.local/share/quorvel" "with XDG_DATA_HOME='$value' the program"
done
(unset XDG_DATA_HOME; "$launcher" >/dev/null 2>&1) || fail "quorvel-start fails without XDG_DATA_HOME"

# A folder name with spaces, reached through a symbolic link to the launcher.
mkdir -p "$scratch/bin"
ln -sf "$launcher" "$scratch/bin/quorvel-start"
rm -f -- "$log"
XDG_DATA_HOME="$scratch/mit Leerzeichen" "$scratch/bin/quorvel-start" 2>/dev/null || fail "start through a link failed"
cmp -s "$sample" "$scratch/mit Leerzeichen/quorvel/welt.sdb" || fail "no copy through a link or in a folder with spaces"
exit $status
