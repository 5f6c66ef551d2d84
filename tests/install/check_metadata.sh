#!/bin/sh
# Both validators accept the installed desktop entry and AppStream file
# without a single remark. appstreamcli stays offline (--no-net): it does not
# fetch the screenshot or the homepage. The AppStream release, the manual
# pages and the changelog's last entry carry the project's version ($2).
set -eu
root=$1 version=$2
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

grep -q "<release version=\"$version\"" "$root/usr/share/metainfo/de.quorvel.quorvel.metainfo.xml" ||
  { echo "the AppStream file has no release $version" >&2; status=1; }
for page in "$root"/usr/share/man/man1/*.1.gz; do
  gzip -dc "$page" | head -n 1 | grep -q "\"Quorvel $version\"" ||
    { echo "$(basename "$page") does not name version $version" >&2; status=1; }
done
gzip -dc "$root/usr/share/doc/quorvel/changelog.gz" | head -n 1 | grep -q "^quorvel ($version) " ||
  { echo "the changelog's last entry is not version $version" >&2; status=1; }
# On X11 the window's class is the program's file name (Qt takes the
# executable's name); the entry names it, so that docks find their entry.
grep -qx "StartupWMClass=$(basename "$root/usr/bin/quorvel")" "$desktop" ||
  { echo "the entry does not name the window's class" >&2; status=1; }
exit $status
