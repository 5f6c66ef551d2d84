#!/usr/bin/env bash
# ./test --windows: cross-builds Quorvel and every test for 64-bit Windows in
# build-windows/ and runs the tests through ctest under wine, offscreen, in a
# wine prefix of the build's own. The cross-built libraries come from
# toolchain.sh (built once per machine). An X server of its own (Xvfb) is
# started for wine: the suites that measure fonts draw on the windows
# platform plugin, and wine's window station needs a display either way.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
QUORVEL_ROOT=$root
. "$root/scripts/setup.sh"
QUORVEL_WITH_WINDOWS=1 quorvel_setup
jobs=${QUORVEL_JOBS:-$(nproc)}
dir=${QUORVEL_WINDOWS_BUILD:-$root/build-windows}
took() { echo "windows: $1 took $((SECONDS - $2)) s" >&2; }

t=$SECONDS
prefix=$("$root/scripts/windows/toolchain.sh" | tail -n1)
[ -f "$prefix/.complete" ] || { echo "windows: the cross-built libraries are missing" >&2; exit 1; }
took "the cross-built libraries" "$t"

mkdir -p "$dir"
export QUORVEL_WINEPREFIX="$dir/wine"
# Wine's menu builder would put every Start menu entry into the host
# account's desktop menus.
export WINEPREFIX=$QUORVEL_WINEPREFIX WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"

# Started here and ended here, by its process id.
xvfb_pid=""
finish() {
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
}
trap finish EXIT
# QUORVEL_XVFB_DISPLAY=:N takes that display number; otherwise Xvfb picks a
# free one.
displayfile=$(mktemp)
if [ -n "${QUORVEL_XVFB_DISPLAY:-}" ]; then
  Xvfb "$QUORVEL_XVFB_DISPLAY" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  echo "${QUORVEL_XVFB_DISPLAY#:}" >"$displayfile"
  sleep 1
else
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$displayfile" >/dev/null 2>&1 &
fi
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$displayfile" ] && break; sleep 0.1; done
kill -0 "$xvfb_pid" 2>/dev/null && [ -s "$displayfile" ] || { echo "windows: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$(head -n1 "$displayfile")"
rm -f "$displayfile"

t=$SECONDS
if [ ! -f "$WINEPREFIX/.quorvel-ready" ]; then
  rm -rf "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || { echo "windows: wineboot failed for $WINEPREFIX" >&2; exit 1; }
  wineserver -w
  # Wine has no Courier New, the editor's font: Liberation Mono has its
  # metrics and stands in for it, as on the Linux build.
  liberation=$(fc-match -f '%{file}' "Liberation Mono")
  [ -f "$liberation" ] || { echo "windows: Liberation Mono is missing (package fonts-liberation)" >&2; exit 1; }
  wine reg add 'HKCU\Software\Wine\Fonts\Replacements' /v "Courier New" /d "Liberation Mono" /f >/dev/null 2>&1
  wineserver -w
  touch "$WINEPREFIX/.quorvel-ready"
fi
# The fonts in the prefix's own folder, where the system's font list finds
# them: Liberation Mono and wine's Tahoma, the face of "MS Shell Dlg", the
# interface font (Windows has Segoe UI for it).
cp -u /usr/share/fonts/truetype/liberation/LiberationMono-*.ttf /usr/share/wine/fonts/tahoma*.ttf \
  "$WINEPREFIX/drive_c/windows/Fonts/" || { echo "windows: fonts-liberation or fonts-wine is missing" >&2; exit 1; }
took "the wine prefix" "$t"
# One wineserver for the whole run, and wine's own background programs
# started by a first program whose output goes nowhere: they keep the output
# of the program that started them open, which would hold the first test
# (and ctest reading it) until they end.
wineserver -p 2>/dev/null || true  # one may run already for this prefix
wine cmd /c exit </dev/null >/dev/null 2>&1 || { echo "windows: wine does not start programs" >&2; exit 1; }

t=$SECONDS
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/scripts/windows/mingw.cmake" \
    -DQUORVEL_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$root/scripts/windows/wine-run" \
    -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/cmake" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" -DQUORVEL_BENCH=OFF >/dev/null
else
  cmake "$dir" -DQUORVEL_WINDOWS_PREFIX="$prefix" -DCMAKE_PREFIX_PATH="$prefix" >/dev/null
fi
cmake --build "$dir" -j "$jobs"
took "the cross build" "$t"
t=$SECONDS
cmake --build "$dir" --target msi >/dev/null
took "the installer ($(du -h "$dir"/quorvel-*.msi | cut -f1))" "$t"

t=$SECONDS
export QT_QPA_PLATFORM=offscreen
# Qt Test writes to the debugger instead of the output when the program has
# a console window, which wine gives it.
export QT_FORCE_STDERR_LOGGING=1
# Qt's offscreen plugin on Windows reads its fonts from one folder: the
# fonts the Linux build draws with, DejaVu Sans and Liberation Mono.
mkdir -p "$dir/fonts"
for family in "DejaVu Sans" "Liberation Mono"; do
  fc-list -f '%{file}\n' "$family" | while IFS= read -r f; do cp -u "$f" "$dir/fonts/"; done
done
[ -n "$(ls "$dir/fonts")" ] || { echo "windows: no DejaVu Sans or Liberation Mono (fonts-dejavu-core, fonts-liberation)" >&2; exit 1; }
QT_QPA_FONTDIR=$(winepath -w "$dir/fonts" 2>/dev/null | tr -d '\r')
export QT_QPA_FONTDIR
cd "$dir"
status=0
ctest --output-on-failure -j "$jobs" || status=$?
took "the tests under wine" "$t"
exit $status
