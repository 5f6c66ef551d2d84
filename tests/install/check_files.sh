#!/bin/sh
# The installed tree in $1 holds exactly the files listed in $2, the programs
# executable, the sample a database with its tables, the printable sheet
# every exercise of the Markdown one.
set -eu
root=$1 list=$2
fail() { echo "FAIL: $*" >&2; status=1; }
status=0

actual=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
expected=$(LC_ALL=C sort "$list")
if [ "$actual" != "$expected" ]; then
  fail "installed files differ from $list"
  printf '%s\n' "$expected" >"$root.expected"
  printf '%s\n' "$actual" >"$root.actual"
  diff -u "$root.expected" "$root.actual" >&2 || true
fi

for program in usr/bin/quorvel usr/bin/quorvel-start; do
  [ -x "$root/$program" ] || fail "$program is not executable"
done
# The installed launcher runs (its libraries are found) and answers --help.
help=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$root/usr/bin/quorvel-start" --help 2>&1) ||
  fail "quorvel-start --help failed: $help"
case $help in Aufruf:*--neu*QUORVEL_DB*) ;; *) fail "quorvel-start --help printed: $help" ;; esac

share=$root/usr/share/quorvel
countries=$(sqlite3 -readonly "$share/welt.sdb" "SELECT COUNT(*) FROM land" 2>&1) || true
[ "$countries" = 195 ] || fail "the installed sample gives '$countries' for SELECT COUNT(*) FROM land"

sheet=$(grep -c '^#* *Aufgabe [0-9]' "$share/arbeitsblatt.md")
printable=$(grep -c '<h[1-6][^>]*>Aufgabe [0-9]' "$share/arbeitsblatt.html")
[ "$sheet" -gt 0 ] && [ "$sheet" = "$printable" ] ||
  fail "arbeitsblatt.md has $sheet exercises, arbeitsblatt.html $printable"
grep -q '<table' "$share/arbeitsblatt.html" || fail "arbeitsblatt.html lost the table of tables"
exit $status
