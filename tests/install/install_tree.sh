#!/bin/sh
# Installs the build in $1 into the scratch root $2 with prefix /usr.
set -eu
build=$1 root=$2
rm -rf -- "$root"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
