#!/bin/sh
# The installed tree in $1 holds exactly the files listed in $2, the programs
# executable, the sample a database with its tables, the printable sheet
# every exercise of the Markdown one, the manual pages the project's
# version $3.
set -eu
root=$1 list=$2 version=$3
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
# Printed on A4, each exercise with its expected count in one section that
# the print style keeps on one page.
grep -q '@page { size: A4; margin:' "$share/arbeitsblatt.html" || fail "arbeitsblatt.html has no A4 page style"
grep -q 'section.level3[^{]*{ *break-inside: avoid' "$share/arbeitsblatt.html" ||
  fail "arbeitsblatt.html lets an exercise break across pages"
split=$(awk '
  /<section[^>]*class="level3"/ { inside = 1; heading = 0; count = 0 }
  inside && /<h3[^>]*>Aufgabe [0-9]/ { heading = 1; name = $0 }
  inside && /Erwartet:/ { count = 1 }
  inside && /<\/section>/ { if (heading && !count) print name; inside = 0 }
' "$share/arbeitsblatt.html")
[ -z "$split" ] || fail "exercises apart from their expected count: $split"
[ "$(grep -c '<section[^>]*class="level3"' "$share/arbeitsblatt.html")" = "$sheet" ] ||
  fail "not every exercise is a section of its own"
grep -q 'Name: _* Klasse: _*' "$share/arbeitsblatt.html" || fail "arbeitsblatt.html has no line for name and class"
# Manual pages in English and German, each clean for groff (UTF-8 through
# preconv, as man does) and naming the project's version.
for page in usr/share/man/man1/quorvel.1.gz usr/share/man/man1/quorvel-start.1.gz \
            usr/share/man/de/man1/quorvel.1.gz usr/share/man/de/man1/quorvel-start.1.gz; do
  out=$(gzip -dc "$root/$page" | groff -k -man -Tutf8 -ww -z 2>&1) || fail "$page: groff failed"
  [ -z "$out" ] || fail "$page: $out"
  gzip -dc "$root/$page" | head -n 1 | grep -qF "\"Quorvel $version\"" || fail "$page does not name version $version"
  gzip -dc "$root/$page" | grep -q '^\.SH NAME' || fail "$page has no NAME"
  # At 80 columns, as man shows it in a terminal: no word, and above all no
  # path, is broken at a line's end; every path of the page stands whole.
  shown=$(gzip -dc "$root/$page" | MANWIDTH=80 MAN_KEEP_FORMATTING= man -l -Tutf8 - 2>/dev/null | sed 's/.\x08//g')
  # A line may end only after a hyphen the word has in the page itself
  # ("read-only"), never inside a word.
  source=$(gzip -dc "$root/$page" | sed 's/\\-/-/g; s/\\f[BIRP]//g')
  printf '%s\n' "$shown" | sed 's/‐/-/g' | awk '
    split_word != "" { n = split($0, w, " "); print split_word w[1]; split_word = "" }
    /[[:alpha:]]-$/ { n = split($0, w, " "); split_word = w[n] }' |
    while IFS= read -r word; do
      printf '%s\n' "$source" | grep -qF -- "$word" || echo "$word"
    done >"$root/../hyphenated"
  [ ! -s "$root/../hyphenated" ] || fail "$page is hyphenated at 80 columns: $(cat "$root/../hyphenated")"
  for path in $(gzip -dc "$root/$page" | sed -n 's/^\.IR* \([^ ]*\/[^ ]*\).*/\1/p' | sed 's/\\-/-/g; s/"//g'); do
    printf '%s\n' "$shown" | grep -qF -- "$path" || fail "$page does not show $path whole at 80 columns"
  done
done
for page in man1/quorvel.1.gz man1/quorvel-start.1.gz; do
  for section in FILES ENVIRONMENT "SEE ALSO"; do
    gzip -dc "$root/usr/share/man/$page" | grep -q "^\.SH $section" || fail "$page has no $section"
  done
  gzip -dc "$root/usr/share/man/de/$page" | grep -q '^\.SH "*SIEHE AUCH' || fail "de/$page has no SIEHE AUCH"
  gzip -dc "$root/usr/share/man/$page" | grep -qF 'Quorvel läuft bereits mit dieser Datenbank.' ||
    fail "$page does not list the launcher's messages"
done
exit $status
