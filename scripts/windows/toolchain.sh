#!/usr/bin/env bash
# Builds, once per machine, the Windows libraries Quorvel needs from Debian's
# own source packages: Qt (Core, Gui, Widgets, Test and the windows and
# offscreen platform plugins), QScintilla, sqlite3.dll and GoogleTest, each
# with Debian's mingw-w64. They go into a cache folder outside the
# repository, named after the source packages' versions, and are used from
# there until one of those versions changes.
#   scripts/windows/toolchain.sh          build what is missing, print the prefix
#   QUORVEL_WINDOWS_CACHE=DIR             another cache folder
# The source versions are those of the host's own -dev packages: the host's
# moc, rcc and uic run for the target, so both Qt must be the same release.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
jobs=${QUORVEL_JOBS:-$(nproc)}
cache=${QUORVEL_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/quorvel/windows}
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
# Raised when the way the libraries are built changes, so old caches are left.
recipe=1

say() { echo "toolchain: $*" >&2; }
die() { echo "toolchain: $*" >&2; exit 1; }

source_version() {
  local v
  v=$(dpkg-query -W -f='${source:Version}' "$1" 2>/dev/null) || die "the host package $1 is not installed"
  [ -n "$v" ] || die "no version for the host package $1"
  echo "$v"
}
qt_version=$(source_version qt6-base-dev)
qsci_version=$(source_version libqscintilla2-qt6-dev)
sqlite_version=$(source_version libsqlite3-dev)
gtest_version=$(source_version libgtest-dev)
gcc_version=$(x86_64-w64-mingw32-g++-posix -dumpversion 2>/dev/null) || die "x86_64-w64-mingw32-g++-posix is missing (package g++-mingw-w64-x86-64-posix)"
key="qt${qt_version}_qsci${qsci_version}_sqlite${sqlite_version}_gtest${gtest_version}_gcc${gcc_version}_r${recipe}"
key=${key//[^A-Za-z0-9._+-]/_}
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then echo "$prefix"; exit 0; fi

mkdir -p "$prefix"
work="$cache/work-$key"
mkdir -p "$work"
log="$work/build.log"
say "building into $prefix (log: $log)"

# The sources come from the archive through a private list, so the host's own
# apt configuration is left as it is.
fetch() { # fetch SOURCE VERSION: extracts it under $work/src, prints its folder
  local name=$1 version=$2 dir
  mkdir -p "$work/src" "$work/apt/lists/partial"
  if [ ! -f "$work/apt/updated" ]; then
    local codename
    codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
    cat >"$work/apt/sources.list" <<EOF
deb-src http://deb.debian.org/debian $codename main
deb-src http://deb.debian.org/debian $codename-updates main
deb-src http://deb.debian.org/debian-security $codename-security main
EOF
    apt-get "${apt[@]}" update >>"$log" 2>&1 || die "apt-get update for the source list failed (see $log)"
    touch "$work/apt/updated"
  fi
  dir=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -n1)
  if [ -z "$dir" ] || [ ! -f "$work/src/.$name.ok" ]; then
    rm -rf "$work/src/$name"-* "$work/src/.$name.ok"
    (cd "$work/src" && apt-get "${apt[@]}" source -qq "$name=$version") >>"$log" 2>&1 \
      || die "apt-get source $name=$version failed (see $log)"
    touch "$work/src/.$name.ok"
    dir=$(find "$work/src" -maxdepth 1 -mindepth 1 -type d -name "$name-*" | head -n1)
  fi
  echo "$dir"
}
apt=(-o "Dir::Etc::sourcelist=$work/apt/sources.list" -o Dir::Etc::sourceparts=-
     -o "Dir::State::Lists=$work/apt/lists" -o "Dir::Cache=$work/apt/cache"
     -o APT::Sandbox::User=root)
mkdir -p "$work/apt/cache/archives/partial"

step() { # step NAME FUNCTION: runs it unless done, with its time
  local t0=$SECONDS
  if [ -f "$prefix/.$1.done" ]; then return 0; fi
  say "$1 ..."
  "$2"
  touch "$prefix/.$1.done"
  say "$1 done in $((SECONDS - t0)) s"
}

cross=(-G Ninja -DCMAKE_TOOLCHAIN_FILE="$here/mingw.cmake" -DCMAKE_BUILD_TYPE=Release
       -DQUORVEL_WINDOWS_PREFIX="$prefix" -DCMAKE_INSTALL_PREFIX="$prefix"
       -DQT_HOST_PATH=/usr -DQT_HOST_PATH_CMAKE_DIR="/usr/lib/$multiarch/cmake")

build_qt() {
  local src
  src=$(fetch qt6-base "$qt_version")
  rm -rf "$work/qt-build"
  # Only what a widgets program needs. Debian's source has no wintab, so no
  # tablet events; rcc on the host compresses with zstd, which stays off here
  # as in the target Qt (the project's resources are built with --no-zstd).
  cmake -S "$src" -B "$work/qt-build" "${cross[@]}" \
    -DBUILD_SHARED_LIBS=ON -DQT_BUILD_EXAMPLES=OFF -DQT_BUILD_TESTS=OFF \
    -DFEATURE_sql=OFF -DFEATURE_network=OFF -DFEATURE_dbus=OFF -DFEATURE_opengl=OFF \
    -DINPUT_opengl=no -DFEATURE_vulkan=OFF -DFEATURE_icu=OFF -DFEATURE_xml=OFF \
    -DFEATURE_concurrent=OFF -DFEATURE_printsupport=OFF -DFEATURE_tabletevent=OFF \
    -DFEATURE_zstd=OFF -DFEATURE_system_zlib=OFF -DFEATURE_system_png=OFF \
    -DFEATURE_system_jpeg=OFF -DFEATURE_system_freetype=OFF -DFEATURE_system_pcre2=OFF \
    -DFEATURE_system_harfbuzz=OFF -DFEATURE_sql_sqlite=OFF -DFEATURE_testlib=ON \
    >>"$log" 2>&1 || die "configuring Qt failed (see $log)"
  cmake --build "$work/qt-build" -j "$jobs" >>"$log" 2>&1 || die "building Qt failed (see $log)"
  cmake --install "$work/qt-build" >>"$log" 2>&1 || die "installing Qt failed (see $log)"
}

build_qscintilla() {
  local src
  src=$(fetch qscintilla2 "$qsci_version")
  rm -rf "$work/qsci-build"
  cmake -S "$here/qscintilla" -B "$work/qsci-build" "${cross[@]}" -DQSCINTILLA_SOURCE_DIR="$src" \
    -DCMAKE_PREFIX_PATH="$prefix" >>"$log" 2>&1 || die "configuring QScintilla failed (see $log)"
  cmake --build "$work/qsci-build" -j "$jobs" >>"$log" 2>&1 || die "building QScintilla failed (see $log)"
  cmake --install "$work/qsci-build" >>"$log" 2>&1 || die "installing QScintilla failed (see $log)"
}

build_sqlite() {
  local src flags
  src=$(fetch sqlite3 "$sqlite_version")
  rm -rf "$work/sqlite-build" && mkdir -p "$work/sqlite-build"
  # The amalgamation is made on the host (it needs tclsh), then compiled
  # for Windows with the options Debian builds its own library with.
  (cd "$work/sqlite-build" && "$src/configure" >>"$log" 2>&1 && make -j "$jobs" sqlite3.c >>"$log" 2>&1) \
    || die "making the SQLite amalgamation failed (see $log)"
  mapfile -t flags < <(grep -o -- '-DSQLITE_[A-Z0-9_]*\(=[0-9]*\)\?' "$src/debian/rules" | sort -u)
  x86_64-w64-mingw32-gcc-posix -O2 -shared -static-libgcc "${flags[@]}" \
    -DSQLITE_ENABLE_FTS4 -DSQLITE_ENABLE_FTS5 -DSQLITE_ENABLE_MATH_FUNCTIONS \
    "$work/sqlite-build/sqlite3.c" -o "$prefix/bin/sqlite3.dll" \
    -Wl,--out-implib,"$prefix/lib/libsqlite3.dll.a" >>"$log" 2>&1 || die "compiling sqlite3.dll failed (see $log)"
  install -m 644 "$work/sqlite-build/sqlite3.h" "$work/sqlite-build/sqlite3ext.h" "$prefix/include/"
}

build_gtest() {
  local src
  src=$(fetch googletest "$gtest_version")
  rm -rf "$work/gtest-build"
  cmake -S "$src" -B "$work/gtest-build" "${cross[@]}" -DBUILD_SHARED_LIBS=OFF -DBUILD_GMOCK=ON \
    >>"$log" 2>&1 || die "configuring GoogleTest failed (see $log)"
  cmake --build "$work/gtest-build" -j "$jobs" >>"$log" 2>&1 || die "building GoogleTest failed (see $log)"
  cmake --install "$work/gtest-build" >>"$log" 2>&1 || die "installing GoogleTest failed (see $log)"
}

copy_runtime() {
  # The compiler's own DLLs, which every C++ program built with it needs.
  local dll found
  for dll in libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll; do
    found=$(x86_64-w64-mingw32-g++-posix -print-file-name="$dll")
    [ -f "$found" ] || found=$(find /usr/lib/gcc/x86_64-w64-mingw32 /usr/x86_64-w64-mingw32 -name "$dll" -path '*posix*' -o -name "$dll" -path '*/mingw32/lib/*' | head -n1)
    [ -f "$found" ] || die "the compiler's $dll was not found"
    install -m 644 "$found" "$prefix/bin/"
  done
}

mkdir -p "$prefix/bin" "$prefix/lib" "$prefix/include"
t_all=$SECONDS
step qt build_qt
step qscintilla build_qscintilla
step sqlite build_sqlite
step gtest build_gtest
step runtime copy_runtime
touch "$prefix/.complete"
# Sources and build trees (some 1.5 GB) are of no further use.
rm -rf "$work"
say "all done in $((SECONDS - t_all)) s"
echo "$prefix"
