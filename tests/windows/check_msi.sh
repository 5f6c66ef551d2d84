#!/bin/sh
# The installer under wine, as a school deploys it:
#   check_msi.sh QUORVEL.MSI RUN_DRIVER.EXE VERSION SCRATCH
# reads its tables (icons, file versions, the Start menu's component),
# refuses an install on Windows 8.1, installs it silently, checks every file,
# both Start menu entries and the uninstall entry, starts the entries'
# target, runs a query with the installed DLLs on a pupil's copy of the
# sample, installs a rebuild of the same version over it, uninstalls
# silently and checks that nothing is left but the pupil's copy, and that
# nothing reached the host account's menus. Needs QUORVEL_WINEPREFIX
# (./test --windows sets it).
set -eu
msi=$1 driver=$2 version=$3 scratch=$4
: "${QUORVEL_WINEPREFIX:?}"
# Wine's menu builder would copy every Start menu entry into the host
# account's desktop menus.
export WINEPREFIX=$QUORVEL_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
rm -rf "$scratch" && mkdir -p "$scratch"
rebuild=$scratch/rebuild.msi
fail() {
  echo "FAIL: $*" >&2
  wine winecfg -v win10 >/dev/null 2>&1 || true
  wine msiexec /x "$msi" /qn >/dev/null 2>&1 || true
  [ ! -f "$rebuild" ] || wine msiexec /x "$rebuild" /qn >/dev/null 2>&1 || true
  exit 1
}
host_menus() {
  for d in "$HOME/.local/share/applications" "$HOME/.local/share/desktop-directories" "$HOME/.config/menus" "$HOME/Desktop"; do
    [ -d "$d" ] && find "$d" -newer "$scratch/started" 2>/dev/null
  done | sort
}
touch "$scratch/started"
unix() { winepath -u "$1" 2>/dev/null | tr -d '\r'; }
table() { msiinfo export "$1" "$2" | tr -d '\r' | tail -n +4; }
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

# The tables wixl leaves for us to fill: every entry and the uninstall
# entry with the icon, the entries in a component whose key path is a value
# under HKCU (ICE43), and the versions of the programs and libraries.
table "$msi" Icon | cut -f1 | grep -qx quorvel.ico || fail "the installer holds no icon"
table "$msi" Property | grep -qx "ARPPRODUCTICON	quorvel.ico" || fail "ARPPRODUCTICON is not set"
[ "$(table "$msi" Shortcut | awk -F '\t' '$9 == "quorvel.ico"' | wc -l)" -eq 2 ] || fail "not both entries show the icon"
shortcut_component=$(table "$msi" Shortcut | cut -f4 | sort -u)
[ "$(echo "$shortcut_component" | wc -l)" -eq 1 ] || fail "the entries are in more than one component"
key=$(table "$msi" Component | awk -F '\t' -v c="$shortcut_component" '$1 == c { print $6 }')
table "$msi" Registry | awk -F '\t' -v k="$key" '$1 == k && $2 == 1' | grep -q . ||
  fail "the entries' component has no key path under HKCU: $key"
versions=$(table "$msi" File | awk -F '\t' '{ sub(/.*\|/, "", $3); print $3 "\t" $5 }')
for program in quorvel.exe quorvel-start.exe quorvel-engine.exe; do
  printf '%s\n' "$versions" | grep -qx "$program	$version" || fail "File.Version of $program is not $version"
done
printf '%s\n' "$versions" | grep -q '^Qt6Core.dll	6\.' || fail "File.Version of Qt6Core.dll is not Qt's"

# Windows 8.1 (Qt 6 needs 10): refused by the launch condition, nothing
# installed. A silent install logs no message; Windows shows the condition's.
table "$msi" LaunchCondition | grep -q 'WINDOWSBUILD >= 10240	Quorvel braucht Windows 10 oder neuer' ||
  fail "no launch condition refuses Windows before 10 in German"
wine winecfg -v win81 >/dev/null 2>&1
wine msiexec /i "$msi" /qn >"$scratch/old-windows.log" 2>&1 && fail "the installer installed on Windows 8.1"
wine winecfg -v win10 >/dev/null 2>&1
[ ! -e "$dir/quorvel.exe" ] || fail "the install on Windows 8.1 left files"

wine msiexec /i "$msi" /qn >"$scratch/install.log" 2>&1 || fail "the silent install failed"
(cd "$dir" && find . -type f | sed 's|.*/||' | sort) >"$scratch/installed"
diff -u "$scratch/listed" "$scratch/installed" || fail "installed files differ from the installer's list"
for want in quorvel.exe quorvel-engine.exe sqlite3.dll Qt6Core.dll Qt6Gui.dll Qt6Widgets.dll libqscintilla2_qt6.dll \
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

# The uninstall entry names the folder and shows the icon.
product=$(table "$msi" Property | awk -F '\t' '$1 == "ProductCode" { print $2 }')
uninstall="HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall"
entry_value() { wine reg query "$uninstall\\$1" /v "$2" 2>/dev/null | tr -d '\r' | awk -v n="$2" '$1 == n { $1 = ""; $2 = ""; sub(/^  */, ""); print }'; }
[ "$(entry_value "$product" InstallLocation)" = 'C:\Program Files\Quorvel\' ] ||
  fail "InstallLocation is '$(entry_value "$product" InstallLocation)'"
# Programs and Features takes an MSI product's icon from its registration.
icon=$(wine reg query 'HKLM\Software\Classes\Installer\Products' /s /v ProductIcon 2>/dev/null | tr -d '\r' |
       sed -n "s/.*ProductIcon *REG_SZ *\(.*$product.*\)/\1/p" | head -n1)
[ -n "$icon" ] && [ -s "$(unix "$icon")" ] || fail "the uninstall entry shows no icon: '$icon'"

# A rebuild of the same version (another product and package code) replaces
# the installed one: one uninstall entry, the new one.
cp "$msi" "$rebuild"
new_product=$(cat /proc/sys/kernel/random/uuid | tr a-f A-F)
msibuild "$rebuild" -q "UPDATE \`Property\` SET \`Value\` = '{$new_product}' WHERE \`Property\` = 'ProductCode'"
msibuild "$rebuild" -s Quorvel Quorvel "x64;1031" "{$(cat /proc/sys/kernel/random/uuid | tr a-f A-F)}"
wine msiexec /i "$rebuild" /qn >"$scratch/rebuild.log" 2>&1 || fail "the rebuild did not install"
quorvels=$(wine reg query "$uninstall" /s /v DisplayName 2>/dev/null | tr -d '\r' | grep -c 'DisplayName.*REG_SZ.*Quorvel$' || true)
[ "$quorvels" -eq 1 ] || fail "$quorvels uninstall entries for Quorvel after a rebuild of the same version"
[ -n "$(entry_value "{$new_product}" DisplayName)" ] || fail "the rebuild's entry is not the one left"

wine msiexec /x "$rebuild" /qn >"$scratch/uninstall.log" 2>&1 || fail "the silent uninstall failed"
[ ! -e "$dir" ] || { find "$dir" >&2; fail "files are left in $dir"; }
for entry in "Quorvel" "Quorvel (frische Beispieldatenbank)"; do
  [ -z "$(entry_file "$entry")" ] || fail "the Start menu entry \"$entry\" is left"
done
[ -f "$pupil/welt.sdb" ] || fail "the uninstall removed the pupil's copy"
rm -rf "$pupil"
[ -z "$(host_menus)" ] || fail "wine left entries in the host account's menus: $(host_menus)"
echo "installer ok"
