#!/bin/sh
# Both validators accept the installed desktop entry and AppStream file
# without a single remark. appstreamcli stays offline (--no-net): it does not
# fetch the screenshot or the homepage.
set -eu
root=$1
status=0
desktop=$root/usr/share/applications/de.quorvel.quorvel.desktop

out=$(desktop-file-validate "$desktop" 2>&1) || status=1
if [ -n "$out" ]; then echo "desktop-file-validate: $out" >&2; status=1; fi

# validate-tree also checks that the launchable names an installed desktop entry.
out=$(appstreamcli validate-tree --pedantic --no-net --no-color "$root" 2>&1) || status=1
if printf '%s\n' "$out" | grep -Eq '^ *[EWIP]: '; then
  printf 'appstreamcli:\n%s\n' "$out" >&2
  status=1
fi

# The menu must start the launcher, never the bare program (that would open an
# empty welt.sdb in the home folder).
grep -qx 'Exec=quorvel-start' "$desktop" || { echo "the entry does not start quorvel-start" >&2; status=1; }
grep -qx 'Exec=quorvel-start --neu' "$desktop" || { echo "no action for a fresh copy" >&2; status=1; }
# On X11 the window's class is the program's file name (Qt takes the
# executable's name); the entry names it, so that docks find their entry.
grep -qx "StartupWMClass=$(basename "$root/usr/bin/quorvel")" "$desktop" ||
  { echo "the entry does not name the window's class" >&2; status=1; }
exit $status
