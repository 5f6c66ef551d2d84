#!/bin/sh
# The launcher's failures under wine, as a pupil meets them on Windows:
#   check_launcher.sh QUORVEL-START.EXE QUORVEL.EXE RUN_DRIVER.EXE WELT.SDB SCRATCH
# each said in the dialog (written to a log instead of waiting for a click)
# with its German text and one full stop, nothing copied where the file to
# copy is no database, and --help naming Windows paths. The test's driver of
# the program entry stands in for the program where one starts. Needs
# QUORVEL_WINEPREFIX (./test --windows sets it).
set -eu
launcher=$1 program=$2 driver=$3 sample=$4 scratch=$5
: "${QUORVEL_WINEPREFIX:?}"
export WINEPREFIX=$QUORVEL_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
wine=wine
if [ -x /usr/lib/wine/wine64 ]; then wine=/usr/lib/wine/wine64; fi
rm -rf "$scratch" && mkdir -p "$scratch/work"
status=0
fail() { printf 'FAIL: %s\n' "$*" >&2; status=1; }
win() { winepath -w "$1" 2>/dev/null | tr -d '\r'; }
work=$(win "$scratch/work")
dialogs=$scratch/dialogs

# Runs the launcher; $1 is the expected exit status, the rest its arguments.
# QUORVEL_DB and QUORVEL_PROGRAM come from the caller as Windows paths.
start() {
  want=$1; shift
  rm -f "$dialogs"
  set +e
  WINEQT_QPA_PLATFORM=offscreen QUORVEL_WORKDIR=$work QUORVEL_DIALOG_LOG=$(win "$dialogs") \
    timeout 120 "$wine" "$launcher" "$@" >"$scratch/stdout" 2>"$scratch/stderr"
  got=$?
  set -e
  [ "$got" = "$want" ] || fail "quorvel-start $* exited $got, not $want: $(cat "$scratch/stderr")"
}
said() {
  # The log is a text file, with Windows' line ends.
  printf 'Quorvel\t%s\t%s\t%s\n' "$1" "$2" "${3:-OK}" | cmp -s - "$(tr -d '\r' <"$dialogs" >"$dialogs.lf"; echo "$dialogs.lf")" ||
    fail "the dialog was not ($1) '$2' but: $(cat "$dialogs" 2>/dev/null)"
}

# A file that is no database: said, nothing copied.
printf 'name;einwohner\r\n' >"$scratch/table.csv"
QUORVEL_DB=$(win "$scratch/table.csv") QUORVEL_PROGRAM='C:\windows\system32\cmd.exe' start 1
said critical "Die Datei $(win "$scratch/table.csv") ist keine SQLite-Datenbank; es wurde nichts kopiert."
[ ! -e "$scratch/work/welt.sdb" ] || fail "a file that is no database was copied"

# A teacher's file gone while the pupil has a copy: asked, and the default
# starts the program on the copy, in its folder.
cp "$sample" "$scratch/work/welt.sdb"
QUORVEL_DB=$(win "$scratch/gone.sdb") QUORVEL_PROGRAM=$(win "$driver") start 0 close "SELECT * FROM land"
said warning "Die Datenbank $(win "$scratch/gone.sdb") wurde nicht gefunden. Quorvel kann mit der bisherigen Kopie $work\\welt.sdb starten." \
  "Mit der bisherigen Kopie starten,Abbrechen"
tr -d '\r' <"$scratch/stdout" | grep -qx 'RAN 195 Datensätze gefunden' || fail "the program did not run on the copy: $(cat "$scratch/stdout")"
export QUORVEL_DB
QUORVEL_DB=$(win "$sample")

# Programs that cannot be started: no program for Windows, and one whose
# libraries are missing (the system's loader ends it before it runs).
printf 'no program' >"$scratch/broken.exe"
QUORVEL_PROGRAM=$(win "$scratch/broken.exe") start 1
said critical "Quorvel kann nicht gestartet werden: $(win "$scratch/broken.exe") (keine ausführbare Datei für dieses System)."
mkdir -p "$scratch/alone"
cp "$program" "$scratch/alone/"
QUORVEL_PROGRAM=$(win "$scratch/alone/${program##*/}") start 1
said critical "Quorvel kann nicht gestartet werden: $(win "$scratch/alone/${program##*/}") (eine Programmbibliothek fehlt)."

# --help names the Windows folders.
start 0 --help
tr -d '\r' <"$scratch/stdout" | grep -qF '%LOCALAPPDATA%\quorvel' || fail "--help does not name %LOCALAPPDATA%\\quorvel: $(cat "$scratch/stdout")"
tr -d '\r' <"$scratch/stdout" | grep -qF '$XDG_DATA_HOME' && fail "--help names Linux paths"
exit $status
