# Sourced by ./run and ./test: makes sure the Debian packages the build and
# the tests need are there, installing them when running as root. pandoc
# renders the printable worksheet; the rest check and build the package.
QUORVEL_PACKAGES="cmake ninja-build g++ qt6-base-dev qt6-base-dev-tools libgl-dev \
libqscintilla2-qt6-dev libsqlite3-dev libsqlite3-0 sqlite3 libgtest-dev libgmock-dev \
qt6-translations-l10n fonts-liberation xvfb libxcb1-dev pandoc desktop-file-utils appstream dpkg-dev lintian file"
# ./test --windows also cross-builds with mingw-w64 (the posix thread model),
# runs under wine (on Xvfb for the suites that need real fonts), reads the
# executable's resources with icoutils and makes the MSI with wixl; wine's own
# fonts stand in for the Windows interface font. tcl makes
# SQLite's amalgamation from Debian's source.
QUORVEL_WINDOWS_PACKAGES="g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix \
binutils-mingw-w64-x86-64 wine wine64 fonts-wine fonts-dejavu-core msitools wixl icoutils tcl xvfb xauth xz-utils"

quorvel_missing_packages() {
  local missing="" p
  for p in $QUORVEL_PACKAGES ${QUORVEL_WITH_WINDOWS:+$QUORVEL_WINDOWS_PACKAGES}; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  echo "$missing"
}

# apt's locks, which another installation (an unattended upgrade, a second
# clone's setup) holds while it runs; waited for at most QUORVEL_APT_WAIT
# seconds.
QUORVEL_APT_LOCKS=${QUORVEL_APT_LOCKS:-/var/lib/dpkg/lock-frontend /var/lib/dpkg/lock /var/lib/apt/lists/lock /var/cache/apt/archives/lock}
QUORVEL_APT_WAIT=${QUORVEL_APT_WAIT:-600}

# The process that holds one of apt's locks (dpkg and apt lock with fcntl,
# which /proc/locks lists by inode); nothing when none is held.
quorvel_apt_lock_holder() {
  local lock inode
  for lock in $QUORVEL_APT_LOCKS; do
    inode=$(stat -c %i "$lock" 2>/dev/null) || continue
    awk -v inode="$inode" '{ n = split($6, f, ":"); if (f[n] == inode && $5 != "-1") { print $5; exit } }' /proc/locks
  done | head -n1
}

# Waits while another process holds apt's locks, and says so.
quorvel_wait_for_apt() {
  local holder waited=0
  while holder=$(quorvel_apt_lock_holder) && [ -n "$holder" ]; do
    if [ $waited -eq 0 ]; then
      echo "Waiting for apt's package lock, held by process $holder ($(cat "/proc/$holder/comm" 2>/dev/null)), for at most $QUORVEL_APT_WAIT s ..." >&2
    fi
    [ $waited -lt "$QUORVEL_APT_WAIT" ] || { echo "apt's package lock is still held by process $holder" >&2; return 1; }
    sleep 2
    waited=$((waited + 2))
  done
  [ $waited -eq 0 ] || echo "apt's package lock is free after $waited s" >&2
}

quorvel_setup() {
  local missing
  missing=$(quorvel_missing_packages)
  [ -z "$missing" ] && return 0
  if [ "$(id -u)" -eq 0 ]; then
    echo "Installing:$missing"
    export DEBIAN_FRONTEND=noninteractive
    # apt's own time-out covers a lock taken between the wait and the call.
    local wait=(-o "DPkg::Lock::Timeout=$QUORVEL_APT_WAIT")
    { quorvel_wait_for_apt && apt-get "${wait[@]}" update -qq &&
      quorvel_wait_for_apt && apt-get "${wait[@]}" install -y -qq --no-install-recommends $missing >/dev/null; } || {
      echo "apt-get failed for:$missing" >&2; return 1; }
  else
    echo "Missing Debian packages. Install them with:" >&2
    echo "  sudo apt-get install$missing" >&2
    return 1
  fi
}

# Configures (once) and builds the tree in $1 with extra CMake arguments after it.
quorvel_build() {
  local dir=$1; shift
  if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S "$QUORVEL_ROOT" -B "$dir" -G Ninja "$@" >/dev/null || return 1
  elif [ $# -gt 0 ]; then
    cmake "$dir" "$@" >/dev/null || return 1
  fi
  cmake --build "$dir" -j "${QUORVEL_JOBS:-$(nproc)}"
}
