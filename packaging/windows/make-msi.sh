#!/usr/bin/env bash
# Makes the Windows installer from an installed tree with wixl (msitools):
#   make-msi.sh STAGE OUT.msi VERSION ICON START_TARGET [PROGRAM...]
# Every file under STAGE goes to Program Files\Quorvel, in one feature; the
# Start menu gets "Quorvel" and "Quorvel (frische Beispieldatenbank)" (the
# same program with --neu), both on START_TARGET, a file name in STAGE, and
# both with ICON, which the uninstall entry shows too. Each PROGRAM must be
# in STAGE. A per-machine install: msiexec /i quorvel.msi /qn installs it
# silently, msiexec /x quorvel.msi /qn removes exactly the files it
# installed; an installer of the same version replaces the installed one.
set -euo pipefail
stage=$1 out=$2 version=$3 icon=$4 target=$5
shift 5
for f in "$target" "$@"; do
  [ -f "$stage/$f" ] || { echo "make-msi: $stage/$f is missing" >&2; exit 1; }
done
[ -f "$icon" ] || { echo "make-msi: the icon $icon is missing" >&2; exit 1; }
wxs=${out%.msi}.wxs
# wixl finds a source by a relative name only, in the folder it runs in (the
# stage, whose every file is installed) or beside the .wxs: the icon goes there.
cp "$icon" "${out%.msi}.ico"
icon=${out%.msi}.ico
icon=${icon##*/}
upgrade_code=6c0e7e3a-3f5b-4d0e-9a63-2f1b7c9d4e21

# Ids in the installer's tables: a letter, then letters, digits, "_" and ".",
# at most 72 characters; one made from the path's digest is unique enough.
id() { echo "$1$(printf '%s' "$2" | md5sum | cut -c1-24)"; }
xml() { local s=${1//&/&amp;}; s=${s//</&lt;}; s=${s//>/&gt;}; echo "${s//\"/&quot;}"; }

emit_dir() { # emit_dir RELATIVE_FOLDER INDENT: its files, then its folders
  local rel=$1 pad=$2 path entry name
  path=$stage${rel:+/$rel}
  while IFS= read -r -d '' entry; do
    name=${entry##*/}
    local relfile=${rel:+$rel/}$name
    echo "$pad<Component Id=\"$(id c "$relfile")\" Guid=\"*\" Win64=\"yes\">"
    echo "$pad  <File Id=\"$(id f "$relfile")\" Name=\"$(xml "$name")\" Source=\"$(xml "$relfile")\" KeyPath=\"yes\"/>"
    echo "$pad</Component>"
  done < <(find "$path" -mindepth 1 -maxdepth 1 -type f -print0 | sort -z)
  while IFS= read -r -d '' entry; do
    name=${entry##*/}
    local reldir=${rel:+$rel/}$name
    echo "$pad<Directory Id=\"$(id d "$reldir")\" Name=\"$(xml "$name")\">"
    emit_dir "$reldir" "$pad  "
    echo "$pad</Directory>"
  done < <(find "$path" -mindepth 1 -maxdepth 1 -type d -print0 | sort -z)
}

body=$(emit_dir "" "          ")
# emit_dir ran in a subshell above; the component list is read again.
mapfile -t components < <(printf '%s\n' "$body" | sed -n 's/.*<Component Id="\([^"]*\)".*/\1/p')
components+=(StartMenu)
start="[#$(id f "$target")]"
{
  cat <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Quorvel" Language="1031" Codepage="1252" Version="$version" Manufacturer="Quorvel"
           UpgradeCode="$upgrade_code">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine" Languages="1031"
             SummaryCodepage="1252" Manufacturer="Quorvel" Description="Quorvel $version"
             Comments="SQL-Abfragen im Unterricht üben"/>
    <MajorUpgrade DowngradeErrorMessage="Eine neuere Version von Quorvel ist schon installiert."/>
    <Media Id="1" Cabinet="quorvel.cab" EmbedCab="yes"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Icon Id="quorvel.ico" SourceFile="$(xml "$icon")"/>
    <Property Id="ARPPRODUCTICON" Value="quorvel.ico"/>
    <!-- Qt 6 needs Windows 10. The Windows Installer reports Windows 10 as
         8.1 (VersionNT 603); the system's build number tells them apart:
         9600 for 8.1, from 10240 on for 10. -->
    <Property Id="WINDOWSBUILD">
      <RegistrySearch Id="WindowsBuild" Root="HKLM" Key="SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion"
                      Name="CurrentBuildNumber" Type="raw" Win64="yes"/>
    </Property>
    <Condition Message="Quorvel braucht Windows 10 oder neuer und lässt sich auf diesem Windows nicht installieren.">Installed OR WINDOWSBUILD &gt;= 10240</Condition>
    <!-- Programs and Features names the folder. -->
    <CustomAction Id="SetInstallLocation" Property="ARPINSTALLLOCATION" Value="[INSTALLDIR]" Execute="immediate"/>
    <InstallExecuteSequence>
      <Custom Action="SetInstallLocation" After="CostFinalize"/>
    </InstallExecuteSequence>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="Quorvel">
$body
        </Directory>
      </Directory>
      <!-- The entries in a component of their own whose key path is a value
           under HKCU, as the Windows Installer's rules want for shortcuts
           (ICE43); a per-machine install puts them in the common Start menu. -->
      <Directory Id="ProgramMenuFolder">
        <Component Id="StartMenu" Guid="3b9d2f4e-8a61-4c57-b0e2-7d4f1a6c9e35" Win64="yes">
          <Shortcut Id="StartQuorvel" Name="Quorvel" Target="$start" WorkingDirectory="INSTALLDIR" Icon="quorvel.ico"/>
          <Shortcut Id="StartQuorvelFresh" Name="Quorvel (frische Beispieldatenbank)" Target="$start" Arguments="--neu"
                    WorkingDirectory="INSTALLDIR" Icon="quorvel.ico"/>
          <RegistryValue Root="HKCU" Key="Software\\Quorvel" Name="Startmenue" Type="integer" Value="1" KeyPath="yes"/>
        </Component>
      </Directory>
    </Directory>
    <Feature Id="Quorvel" Level="1">
EOF
  for c in "${components[@]}"; do echo "      <ComponentRef Id=\"$c\"/>"; done
  cat <<EOF
    </Feature>
  </Product>
</Wix>
EOF
} >"$wxs"
# wixl takes the sources relative to the folder it runs in.
out=$(cd "$(dirname "$out")" && pwd)/${out##*/}
wxs=$(cd "$(dirname "$wxs")" && pwd)/${wxs##*/}
cd "$stage"
wixl -a x64 -o "$out" "$wxs" 2> >(grep -v 'unimplemented' >&2)

# What wixl leaves out, set in the installer's tables afterwards.
queries=()
# File.Version, by which the Windows Installer decides whether a file is
# replaced: each program and library carries it in its version block, where
# VS_FIXEDFILEINFO follows the signature feef04bd.
pe_version() {
  local words ms ls
  words=$(wrestool -x --raw --type=16 "$1" 2>/dev/null | od -An -v -tx4 -w4 | tr -d ' ' |
          awk 'found { print; if (++n == 3) exit } $0 == "feef04bd" { found = 1 }') || true
  [ "$(printf '%s\n' "$words" | grep -c .)" -eq 3 ] || return 0
  ms=$(printf '%s\n' "$words" | sed -n 2p) ls=$(printf '%s\n' "$words" | sed -n 3p)
  echo "$((16#${ms:0:4})).$((16#${ms:4:4})).$((16#${ls:0:4})).$((16#${ls:4:4}))"
}
while IFS= read -r -d '' f; do
  rel=${f#./}
  v=$(pe_version "$rel")
  [ -z "$v" ] || queries+=(-q "UPDATE \`File\` SET \`Version\` = '$v' WHERE \`File\` = '$(id f "$rel")'")
done < <(find . -type f \( -iname '*.exe' -o -iname '*.dll' \) -print0 | sort -z)
# An installer of the same version replaces the installed one instead of
# going in beside it: the row that finds older ones (migrating their
# features) includes its own version, msidbUpgradeAttributesVersionMaxInclusive.
# Attributes is part of the row's key, so the row is made anew.
queries+=(-q "DELETE FROM \`Upgrade\` WHERE \`ActionProperty\` = 'WIX_UPGRADE_DETECTED'")
queries+=(-q "INSERT INTO \`Upgrade\` (\`UpgradeCode\`, \`VersionMax\`, \`Attributes\`, \`ActionProperty\`) VALUES ('{${upgrade_code^^}}', '$version', 513, 'WIX_UPGRADE_DETECTED')")
# The folder is known once costing ends, and the property must be set
# before the product is registered: wixl puts the action at the very end
# and runs it deferred, where a property can no longer be set.
queries+=(-q "UPDATE \`CustomAction\` SET \`Type\` = 51 WHERE \`Action\` = 'SetInstallLocation'")
queries+=(-q "UPDATE \`InstallExecuteSequence\` SET \`Sequence\` = 1001 WHERE \`Action\` = 'SetInstallLocation'")
msibuild "$out" "${queries[@]}"
