#!/bin/sh
# The installer under wine, as a school deploys it:
#   check_msi.sh QUORVEL.MSI RUN_DRIVER.EXE SCRATCH
# installs it silently, checks every file and both Start menu entries, starts
# the entries' target, runs a query with the installed DLLs on a pupil's copy
# of the sample, uninstalls silently and checks that nothing is left but the
# pupil's copy. Needs QUORVEL_WINEPREFIX (./test --windows sets it).
set -eu
msi=$1 driver=$2 scratch=$3
: "${QUORVEL_WINEPREFIX:?}"
export WINEPREFIX=$QUORVEL_WINEPREFIX WINEDEBUG=-all
fail() {
  echo "FAIL: $*" >&2
  wine msiexec /x "$msi" /qn >/dev/null 2>&1 || true
  exit 1
}
rm -rf "$scratch" && mkdir -p "$scratch"
unix() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
dir=$(unix 'C:\Program Files\Quorvel')
# The installer is per machine (ALLUSERS=1), so Windows puts the entries in
# the common Start menu; wine puts them in the installing account's own.
menus="$(unix 'C:\ProgramData\Microsoft\Windows\Start Menu\Programs')
$(unix "$(wine cmd /c 'echo %APPDATA%' 2>/dev/null | tr -d '\r')\Microsoft\Windows\Start Menu\Programs")"
entry_file() { # the entry's .lnk in either Start menu, or nothing
  printf '%s\n' "$menus" | while IFS= read -r m; do [ -f "$m/$1.lnk" ] && echo "$m/$1.lnk"; done | head -n1
}
# What an earlier run of another build left must not count for this one.
rm -rf "$dir"

# What the installer holds, from its own File table.
msiinfo export "$msi" File | tail -n +4 | cut -f3 | sed 's/.*|//' | sort >"$scratch/listed"
[ -s "$scratch/listed" ] || fail "the installer lists no files"

wine msiexec /i "$msi" /qn >"$scratch/install.log" 2>&1 || fail "the silent install failed"
(cd "$dir" && find . -type f | sed 's|.*/||' | sort) >"$scratch/installed"
diff -u "$scratch/listed" "$scratch/installed" || fail "installed files differ from the installer's list"
for want in quorvel.exe sqlite3.dll Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libqscintilla2_qt6.dll \
            platforms/qwindows.dll styles/qwindowsvistastyle.dll translations/qtbase_de.qm \
            welt.sdb arbeitsblatt.md arbeitsblatt.html lehrkraefte/loesungen.sql; do
  [ -f "$dir/$want" ] || fail "$want is not installed"
done
for entry in "Quorvel" "Quorvel (frische Beispieldatenbank)"; do
  [ -n "$(entry_file "$entry")" ] || fail "no Start menu entry \"$entry\""
done

# The entries' target, from the installer's Shortcut and File tables.
msiinfo export "$msi" Shortcut | tail -n +4 | cut -f3,5,6 >"$scratch/shortcuts"
target_id=$(awk -F '\t' '$1 == "Quorvel" { print $2 }' "$scratch/shortcuts" | sed 's/^\[#\(.*\)\]$/\1/')
target=$(msiinfo export "$msi" File | tail -n +4 | awk -F '\t' -v id="$target_id" '$1 == id { print $3 }' | sed 's/.*|//')
[ -n "$target" ] && [ -f "$dir/$target" ] || fail "the Start menu entry's target '$target' is not installed"
awk -F '\t' '$1 == "Quorvel (frische Beispieldatenbank)" { print $3 }' "$scratch/shortcuts" | grep -qx -- '--neu' \
  || fail "the second entry does not pass --neu"

# Started as the entry starts it, the launcher makes the account's copy in
# its local data folder and starts the program there, which stays up.
pupil=$(unix "$(wine cmd /c 'echo %LOCALAPPDATA%' 2>/dev/null | tr -d '\r')")/quorvel
rm -rf "$pupil"
[ "$target" = quorvel-start.exe ] || fail "the Start menu entry starts $target, not the launcher"
WINEQT_QPA_PLATFORM=offscreen wine "$dir/$target" >"$scratch/start.log" 2>&1 &
started=$!
for _ in $(seq 30); do [ -f "$pupil/quorvel.lock" ] && break; sleep 1; done
sleep 3
kill -0 "$started" 2>/dev/null || { cat "$scratch/start.log" >&2; fail "the installed $target ended at once"; }
cmp -s "$dir/welt.sdb" "$pupil/welt.sdb" || fail "no copy of the sample in $pupil"
[ -f "$pupil/quorvel.lock" ] || fail "the launcher holds no lock in $pupil"
# A second start finds the copy in use, says so and ends; the first runs on.
: >"$scratch/dialogs"
QUORVEL_DIALOG_LOG=$(winepath -w "$scratch/dialogs" 2>/dev/null | tr -d '\r') WINEQT_QPA_PLATFORM=offscreen \
  timeout 60 wine "$dir/$target" >"$scratch/second.log" 2>&1 && second=0 || second=$?
[ "$second" -eq 1 ] || fail "a second launcher on the same copy ended with $second"
grep -q 'Quorvel läuft bereits mit dieser Datenbank.' "$scratch/dialogs" || fail "the second launcher said: $(cat "$scratch/dialogs")"
kill -0 "$started" 2>/dev/null || fail "the first program ended when a second one was started"
# Only this test's own programs run in its wine prefix: the program ends,
# then its launcher.
wine taskkill /f /im quorvel.exe >/dev/null 2>&1 || true
wait "$started" 2>/dev/null || true

# A query through the installed DLLs and plugins: the test's driver of the
# program entry runs from the installed folder for it.
cp "$driver" "$dir/"
out=$(cd "$pupil" && WINEQT_QPA_PLATFORM=offscreen wine "$dir/${driver##*/}" close "SELECT * FROM land" 2>&1 | tr -d '\r') || true
rm -f "$dir/${driver##*/}"
echo "$out" | grep -qx 'RAN 195 Datensätze gefunden' || fail "the query in the installed program: $out"

wine msiexec /x "$msi" /qn >"$scratch/uninstall.log" 2>&1 || fail "the silent uninstall failed"
[ ! -e "$dir" ] || { find "$dir" >&2; fail "files are left in $dir"; }
for entry in "Quorvel" "Quorvel (frische Beispieldatenbank)"; do
  [ -z "$(entry_file "$entry")" ] || fail "the Start menu entry \"$entry\" is left"
done
[ -f "$pupil/welt.sdb" ] || fail "the uninstall removed the pupil's copy"
rm -rf "$pupil"
echo "installer ok"
