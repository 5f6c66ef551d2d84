#!/bin/sh
# The installed quorvel-start in the tree $1, with a scratch HOME and data
# home under $2 and a stand-in program that records where and how it was
# started: the copy appears once, is left alone, is renewed with --neu (the
# old one kept), QUORVEL_DB is honoured. Every failure is said on stderr and
# in a dialog, which the launcher (offscreen) writes to a log instead of
# waiting for a click; a failure never costs the pupil the working copy.
set -eu
root=$1 scratch=$2
launcher=$root/usr/bin/quorvel-start
sample=$root/usr/share/quorvel/welt.sdb
rm -rf -- "$scratch"
mkdir -p -- "$scratch/home" "$scratch/data" "$scratch/runtime"
chmod 700 "$scratch/runtime"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cat >"$scratch/program" <<'PROGRAM'
#!/bin/sh
{ pwd; echo "$#:$*"; } >"$QUORVEL_TEST_LOG"
PROGRAM
chmod +x "$scratch/program"
log=$scratch/log
dialogs=$scratch/dialogs
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" QUORVEL_PROGRAM="$scratch/program" \
  QUORVEL_TEST_LOG="$log" QT_QPA_PLATFORM=offscreen QUORVEL_DIALOG_LOG="$dialogs" \
  XDG_RUNTIME_DIR="$scratch/runtime" LC_ALL=C.UTF-8
unset QUORVEL_DB QUORVEL_WORKDIR QUORVEL_SAMPLE
work=$XDG_DATA_HOME/quorvel
today=$(date +%Y-%m-%d)

# Runs the launcher; $1 is the expected exit status, the rest its arguments.
start() {
  want=$1; shift
  rm -f -- "$log" "$dialogs"
  set +e
  $as "$launcher" "$@" 2>"$scratch/stderr"
  got=$?
  set -e
  [ "$got" = "$want" ] || { fail "quorvel-start $* exited $got, not $want"; cat "$scratch/stderr" >&2; }
}
as=
# The one dialog shown, as "title<TAB>icon<TAB>text<TAB>buttons", and the
# same text on stderr.
said() {
  icon=$1 text=$2 buttons=${3:-OK}
  printf 'Quorvel\t%s\t%s\t%s\n' "$icon" "$text" "$buttons" | cmp -s - "$dialogs" ||
    fail "the dialog was not ($icon) '$text' but: $(cat "$dialogs" 2>/dev/null)"
  grep -qF -- "quorvel-start: $text" "$scratch/stderr" || fail "stderr lacks '$text': $(cat "$scratch/stderr")"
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
{ printf 'SQLite format 3\000'; printf 'own database'; } >"$scratch/own.sdb"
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
said critical "Die Datenbank $scratch/missing.sdb wurde nicht gefunden."

# Files that are no database: said, nothing copied, on a first start and
# with --neu beside a copy, which stays.
printf 'name;einwohner\nWien;1900000\n' >"$scratch/table.csv"
: >"$scratch/empty.sdb"
printf 'SQLite format 2\000' >"$scratch/old-format.sdb"
for file in table.csv empty.sdb old-format.sdb; do
  rm -rf -- "$scratch/data2"
  XDG_DATA_HOME=$scratch/data2 QUORVEL_DB=$scratch/$file start 1
  said critical "Die Datei $scratch/$file ist keine SQLite-Datenbank; es wurde nichts kopiert."
  [ ! -e "$scratch/data2/quorvel/welt.sdb" ] && [ ! -f "$log" ] || fail "$file: copied or started"
  cp "$work/welt.sdb" "$scratch/before-bad.sdb"
  before=$(ls -A "$work")
  QUORVEL_DB=$scratch/$file start 1 --neu
  said critical "Die Datei $scratch/$file ist keine SQLite-Datenbank; es wurde nichts kopiert. Die bisherige Kopie bleibt, wie sie ist."
  cmp -s "$scratch/before-bad.sdb" "$work/welt.sdb" && [ "$(ls -A "$work")" = "$before" ] && [ ! -f "$log" ] ||
    fail "$file with --neu changed the copy's folder or started"
done

# A teacher's file gone missing while the pupil has a copy: asked; the
# default goes on with the copy, Abbrechen ends.
cp "$work/welt.sdb" "$scratch/before-missing.sdb"
question="Die Datenbank $scratch/gone.sdb wurde nicht gefunden. Quorvel kann mit der bisherigen Kopie $work/welt.sdb starten."
QUORVEL_DB=$scratch/gone.sdb start 0
said warning "$question" "Mit der bisherigen Kopie starten,Abbrechen"
started_in "$work" "with the old copy the program"
QUORVEL_DB=$scratch/gone.sdb QUORVEL_DIALOG_ANSWER=Abbrechen start 1
said warning "$question" "Mit der bisherigen Kopie starten,Abbrechen"
[ ! -f "$log" ] || fail "the program started after Abbrechen"
cmp -s "$scratch/before-missing.sdb" "$work/welt.sdb" || fail "a missing QUORVEL_DB changed the copy"

# A broken installation: said, and --neu leaves the copy alone. A program
# that is there but cannot be started is said as such.
before=$(ls -A "$work")
QUORVEL_PROGRAM=$scratch/no-program start 1 --neu
said critical "Das Programm $scratch/no-program wurde nicht gefunden."
cmp -s "$scratch/before-missing.sdb" "$work/welt.sdb" && [ "$(ls -A "$work")" = "$before" ] ||
  fail "a missing program changed the copy's folder"
printf 'no program' >"$scratch/not-executable"
QUORVEL_PROGRAM=$scratch/not-executable start 1 --neu
said critical "Quorvel kann nicht gestartet werden: $scratch/not-executable (keine Berechtigung)."
cmp -s "$scratch/before-missing.sdb" "$work/welt.sdb" || fail "a program without execute permission changed the copy"
printf '\177ELF broken' >"$scratch/broken"
chmod +x "$scratch/broken"
QUORVEL_PROGRAM=$scratch/broken start 1
said critical "Quorvel kann nicht gestartet werden: $scratch/broken (keine ausführbare Datei für dieses System)."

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
# Failures of a pupil's account. Run as an unprivileged user: root reads and
# writes whatever the modes say.
kept() {  # $1: the copy's folder, $2: its bytes before
  cmp -s "$2" "$1/welt.sdb" || fail "$3: the copy changed"
  [ -z "$(find "$1" -name 'welt-*' -o -name 'welt.sdb.*')" ] || fail "$3: files appeared: $(ls "$1")"
  [ ! -f "$log" ] || fail "$3: the program started"
}
if [ "$(id -u)" = 0 ]; then
  as="setpriv --reuid=65534 --regid=65534 --clear-groups --"
  pupil=$scratch/pupil
  mkdir -p "$pupil/home" "$pupil/data/quorvel"
  cp "$sample" "$pupil/data/quorvel/welt.sdb"
  chown -R 65534:65534 "$pupil"
  chmod 777 "$scratch"
fi
pupil=${pupil:-$scratch/pupil}
mkdir -p "$pupil/home" "$pupil/data/quorvel"
[ -f "$pupil/data/quorvel/welt.sdb" ] || cp "$sample" "$pupil/data/quorvel/welt.sdb"
cp "$pupil/data/quorvel/welt.sdb" "$scratch/pupil.sdb"

# A teacher's file the pupils cannot read: said, and --neu keeps the copy.
printf 'secret' >"$scratch/closed.sdb"
chmod 000 "$scratch/closed.sdb"
HOME=$pupil/home XDG_DATA_HOME=$pupil/data QUORVEL_DB=$scratch/closed.sdb start 1 --neu
said critical "Die Datenbank $scratch/closed.sdb kann nicht gelesen werden (keine Berechtigung). Die bisherige Kopie bleibt, wie sie ist."
kept "$pupil/data/quorvel" "$scratch/pupil.sdb" "unreadable QUORVEL_DB"

# A read-only home: no data folder can be made there.
mkdir -p "$scratch/readonly"
chmod 555 "$scratch/readonly"
HOME=$scratch/readonly XDG_DATA_HOME= start 1
said critical "Der Arbeitsordner $scratch/readonly/.local/share/quorvel kann nicht angelegt werden (keine Berechtigung)."
[ ! -f "$log" ] || fail "the program started without a data folder"
# A data folder that is there but read-only: --neu cannot write the fresh copy.
chmod 555 "$pupil/data/quorvel"
HOME=$pupil/home XDG_DATA_HOME=$pupil/data start 1 --neu
said critical "In den Ordner $pupil/data/quorvel kann nicht geschrieben werden (keine Berechtigung). Die bisherige Kopie bleibt, wie sie ist."
kept "$pupil/data/quorvel" "$scratch/pupil.sdb" "read-only data folder"
# Without a lock file there, none can be made: said, and the program starts
# on the copy all the same.
chmod 755 "$pupil/data/quorvel"
rm -f -- "$pupil/data/quorvel/quorvel.lock"
chmod 555 "$pupil/data/quorvel"
HOME=$pupil/home XDG_DATA_HOME=$pupil/data start 0
said warning "Der Arbeitsordner $pupil/data/quorvel lässt sich nicht sperren (keine Berechtigung). Ein zweites Quorvel-Fenster mit derselben Kopie wird deshalb nicht verhindert."
started_in "$pupil/data/quorvel" "without a lock the program"
cmp -s "$scratch/pupil.sdb" "$pupil/data/quorvel/welt.sdb" || fail "a start without a lock changed the copy"
chmod 755 "$pupil/data/quorvel"
as=

# A full disk: a tmpfs smaller than the sample, where mounting is allowed.
full=$scratch/full
mkdir -p "$full"
if mount -t tmpfs -o size=64k tmpfs "$full" 2>/dev/null; then
  XDG_DATA_HOME=$full start 1
  said critical "Auf dem Datenträger ist nicht genug Platz für die Kopie der Datenbank: sie braucht $((($(wc -c <"$sample") + 1023) / 1024)) KB, frei sind in $full/quorvel nur 64 KB."
  [ "$(ls -A "$full/quorvel")" = quorvel.lock ] || fail "a full disk kept files: $(ls "$full/quorvel")"
  printf 'a pupil copy' >"$full/quorvel/welt.sdb"
  printf 'a pupil copy' >"$scratch/small.sdb"
  XDG_DATA_HOME=$full start 1 --neu
  kept "$full/quorvel" "$scratch/small.sdb" "--neu on a full disk"
  umount "$full"
  # A read-only file system: no working folder, said in German.
  mount -t tmpfs -o ro,size=64k tmpfs "$full"
  XDG_DATA_HOME=$full start 1
  said critical "Der Arbeitsordner $full/quorvel kann nicht angelegt werden (das Dateisystem ist schreibgeschützt)."
  umount "$full"
else
  echo "SKIP: no tmpfs can be mounted here, the full disk is not tried" >&2
fi

# One program per copy. The stand-in holds the copy until told to end; the
# lock goes with it, also when it is killed.
fifo=$scratch/release
mkfifo "$fifo"
cat >"$scratch/holder" <<'PROGRAM'
#!/bin/sh
{ pwd; echo "$#:$*"; } >"$QUORVEL_TEST_LOG"
read line <"$QUORVEL_TEST_RELEASE"
PROGRAM
chmod +x "$scratch/holder"
export QUORVEL_TEST_RELEASE=$fifo
hold() {
  rm -f -- "$log"
  QUORVEL_PROGRAM=$scratch/holder "$launcher" 2>/dev/null &
  holder=$!
  n=0
  while [ ! -s "$log" ] && [ $n -lt 100 ]; do sleep 0.05; n=$((n + 1)); done
  [ -s "$log" ] || fail "the holding program did not start"
}
cp "$work/welt.sdb" "$scratch/held.sdb"
before=$(ls -A "$work")
hold
start 1
said information "Quorvel läuft bereits mit dieser Datenbank."
[ ! -f "$log" ] || fail "a second program started on the same copy"
start 1 --neu
said critical "Quorvel läuft noch mit dieser Datenbank. Eine frische Kopie gibt es erst, wenn Quorvel beendet ist; die bisherige bleibt, wie sie ist."
cmp -s "$scratch/held.sdb" "$work/welt.sdb" || fail "a start while running changed the copy"
[ "$(ls -A "$work")" = "$before" ] || fail "a start while running changed the folder: $(ls -A "$work")"
echo >"$fifo"
wait "$holder" || fail "the holding program failed"
start 0
started_in "$work" "after the first program ended, the next"
hold
kill -9 "$holder"
wait "$holder" 2>/dev/null || true
start 0
started_in "$work" "after the first program was killed, the next"
exit $status
