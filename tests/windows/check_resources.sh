#!/bin/sh
# Reads the built program's own resources with wrestool (icoutils):
#   check_resources.sh QUORVEL.EXE VERSION SCRATCH
# the version block (fixed part and the German string table in its order),
# the icon group MAINICON and the manifest.
set -eu
exe=$1 version=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

major=${version%%.*}; rest=${version#*.}; minor=${rest%%.*}; rest=${rest#*.}
patch=${rest%%.*}; tweak=${rest#*.}
hex() { printf '%08x' $(( ($1 << 16) | $2 )); }

# The version block: VS_FIXEDFILEINFO follows its signature feef04bd.
wrestool -x --raw --type=16 --name=1 "$exe" >"$scratch/version.bin" || fail "no version block"
od -An -v -tx4 -w4 "$scratch/version.bin" | tr -d ' ' >"$scratch/words"
fixed=$(awk 'found && n < 12 { printf "%s ", $0; n++ } $0 == "feef04bd" { found = 1 }' "$scratch/words")
# struct version, file version MS LS, product version MS LS, flags mask, flags, OS, type, subtype, date
expected="00010000 $(hex "$major" "$minor") $(hex "$patch" "$tweak") $(hex "$major" "$minor") 00000000 0000003f 00000000 00040004 00000001 00000000 00000000 00000000 "
[ "$fixed" = "$expected" ] || fail "fixed version info: got '$fixed', want '$expected'"

# Keys and values in their order (the words between them are too short to
# count as text); empty values have no text of their own.
x86_64-w64-mingw32-strings -a -el -n 3 "$scratch/version.bin" >"$scratch/strings"
cat >"$scratch/expected" <<END
VS_VERSION_INFO
StringFileInfo
040704E4
CompanyName
Quorvel
FileDescription
Quorvix
InternalName
Quorvix
LegalCopyright
Copyright (C) 2026 Quorvel contributors, GPL-3.0-or-later
ProductName
Quorvel
ProductVersion
$major.$minor
Comments
FileVersion
$version
LegalTrademarks
OriginalFilename
VarFileInfo
Translation
END
diff -u "$scratch/expected" "$scratch/strings" || fail "string table"
# The translation entry: language 0x0407, code page 1252 (0x04e4), as the last word.
[ "$(tail -n1 "$scratch/words")" = "04e40407" ] || fail "translation: $(tail -n1 "$scratch/words")"

# The icon: group MAINICON, four images of 16, 32, 48 and 128 pixels, 32 bits each.
wrestool -x --type=14 --name=MAINICON -o "$scratch/mainicon.ico" "$exe" || fail "no icon group MAINICON"
icotool -l "$scratch/mainicon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2x\3/p' \
  >"$scratch/icons"
printf '16x16x32\n32x32x32\n48x48x32\n128x128x32\n' | diff -u - "$scratch/icons" || fail "icon images"

# The manifest, resource 1 of type 24, and nothing else of that type.
[ "$(wrestool -l --type=24 "$exe" | wc -l)" -eq 1 ] || fail "not exactly one manifest"
wrestool -x --raw --type=24 --name=1 "$exe" >"$scratch/manifest.xml" || fail "no manifest"
for want in \
  'name="CompanyName.ProductName.YourApp"' \
  '<description>Your application description here.</description>' \
  'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' \
  '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
  '{e2011457-1546-43c5-a5fe-008deee3d3f0}' '{35138b9a-5d96-4fbd-8e2d-a2440225f93a}' \
  '{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}' '{1f676c76-80e1-4239-95bb-83d0f6d0da78}' \
  '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' \
  '>true/pm</dpiAware>' '>PerMonitorV2</dpiAwareness>'; do
  tr -s ' \n' ' ' <"$scratch/manifest.xml" | grep -qF -- "$want" || fail "manifest lacks $want"
done
echo "resources ok"
