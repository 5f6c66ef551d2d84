#!/bin/sh
# Reads the launcher's resources with wrestool (icoutils):
#   check_launcher_resources.sh QUORVEL-START.EXE VERSION SCRATCH
# the icon the Start menu entries show (the program's four images), a
# version block with the project's version, and a manifest for Windows 10.
set -eu
exe=$1 version=$2 scratch=$3
rm -rf "$scratch" && mkdir -p "$scratch"
fail() { echo "FAIL: $*" >&2; exit 1; }

wrestool -x --type=14 --name=MAINICON -o "$scratch/icon.ico" "$exe" || fail "no icon group MAINICON"
icotool -l "$scratch/icon.ico" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\) --bit-depth=\([0-9]*\).*/\1x\2x\3/p' \
  >"$scratch/icons"
printf '16x16x32\n32x32x32\n48x48x32\n128x128x32\n' | diff -u - "$scratch/icons" || fail "icon images"

# The fixed part's file version, the two words after the signature feef04bd
# and its structure version.
wrestool -x --raw --type=16 --name=1 "$exe" >"$scratch/version.bin" || fail "no version block"
words=$(od -An -v -tx4 -w4 "$scratch/version.bin" | tr -d ' ' | awk 'found { print; if (++n == 3) exit } $0 == "feef04bd" { found = 1 }')
ms=$(echo "$words" | sed -n 2p) ls=$(echo "$words" | sed -n 3p)
got="$((0x${ms%????})).$((0x${ms#????})).$((0x${ls%????})).$((0x${ls#????}))"
[ "$got" = "$version" ] || fail "file version $got, not $version"
x86_64-w64-mingw32-strings -a -el -n 3 "$scratch/version.bin" >"$scratch/strings"
for want in FileVersion "$version" OriginalFilename quorvel-start.exe ProductName Quorvel; do
  grep -qxF -- "$want" "$scratch/strings" || fail "the string table lacks $want"
done

[ "$(wrestool -l --type=24 "$exe" | wc -l)" -eq 1 ] || fail "not exactly one manifest"
wrestool -x --raw --type=24 --name=1 "$exe" >"$scratch/manifest.xml" || fail "no manifest"
for want in "version=\"$version\"" '<requestedExecutionLevel level="asInvoker" uiAccess="false"/>' \
            '{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}' '>PerMonitorV2</dpiAwareness>'; do
  tr -s ' \n' ' ' <"$scratch/manifest.xml" | grep -qF -- "$want" || fail "manifest lacks $want"
done
echo "launcher resources ok"
