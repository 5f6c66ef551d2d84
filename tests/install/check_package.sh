#!/bin/sh
# Builds the Debian package of the build in $1 under the scratch folder $2,
# lets lintian look at it, checks its name, Depends and files (list $3),
# unpacks it and starts the unpacked program offscreen for a moment. $4 is
# the project's version, which the package's name and Version carry.
set -eu
build=$1 scratch=$2 list=$3 version=$4
rm -rf -- "$scratch"
mkdir -p -- "$scratch"
status=0
fail() { echo "FAIL: $*" >&2; status=1; }

cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log" >&2; exit 1; }
arch=$(dpkg --print-architecture)
deb=$scratch/out/quorvel_${version}_${arch}.deb
[ -f "$deb" ] || { fail "no $deb"; ls "$scratch/out" >&2; exit 1; }

# Errors only: lintian's warnings (no manual page, ...) do not stop a package.
lintian --tag-display-limit 0 "$deb" >"$scratch/lintian.log" 2>&1 || true
if grep -q '^E: ' "$scratch/lintian.log"; then
  fail "lintian reports errors"
  cat "$scratch/lintian.log" >&2
fi

got_version=$(dpkg-deb -f "$deb" Version)
[ "$got_version" = "$version" ] || fail "the package's Version is $got_version, not $version"

depends=$(dpkg-deb -f "$deb" Depends)
# The engine is opened with dlopen, and Qt's own German texts are data
# files: only the explicit entries name them.
for package in libsqlite3-0 qt6-translations-l10n libqt6widgets6 libqt6gui6 libqt6core6 libqscintilla2-qt6-15 libstdc++6 libc6; do
  printf '%s\n' "$depends" | tr ',' '\n' | sed 's/^ *//' | grep -q "^$package\( \|$\)" ||
    fail "Depends lacks $package: $depends"
done
# Only Qt's public interface is used: any Qt 6 of a compatible ABI will do.
printf '%s\n' "$depends" | grep -q 'qt6-base-abi' && fail "Depends pins one Qt build: $depends"

root=$scratch/root
dpkg-deb -x "$deb" "$root"
actual=$(cd "$root" && find . \( -type f -o -type l \) | sed 's|^\./||' | LC_ALL=C sort)
[ "$actual" = "$(LC_ALL=C sort "$list")" ] || fail "the package's files differ from $list: $actual"

# The unpacked launcher copies the unpacked sample and starts the real
# program; it must still be running after a moment (timeout ends it: 124).
export HOME="$scratch/home" XDG_DATA_HOME="$scratch/data" QT_QPA_PLATFORM=offscreen
unset QUORVEL_DB QUORVEL_WORKDIR QUORVEL_SAMPLE QUORVEL_PROGRAM
set +e
timeout 3 "$root/usr/bin/quorvel-start" >"$scratch/run.log" 2>&1
got=$?
set -e
[ "$got" = 124 ] || { fail "the unpacked program ended early with status $got"; cat "$scratch/run.log" >&2; }
cmp -s "$root/usr/share/quorvel/welt.sdb" "$XDG_DATA_HOME/quorvel/welt.sdb" ||
  fail "the unpacked launcher made no copy of the unpacked sample"
exit $status
