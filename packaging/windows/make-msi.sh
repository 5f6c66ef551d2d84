#!/usr/bin/env bash
# Makes the Windows installer from an installed tree with wixl (msitools):
#   make-msi.sh STAGE OUT.msi VERSION START_TARGET
# Every file under STAGE goes to Program Files\Quorvel, in one feature; the
# Start menu gets "Quorvel" and "Quorvel (frische Beispieldatenbank)" (the
# same program with --neu), both on START_TARGET, a file name in STAGE.
# A per-machine install: msiexec /i quorvel.msi /qn installs it silently,
# msiexec /x quorvel.msi /qn removes exactly the files it installed.
set -euo pipefail
stage=$1 out=$2 version=$3 target=$4
[ -f "$stage/$target" ] || { echo "make-msi: $stage/$target is missing" >&2; exit 1; }
wxs=${out%.msi}.wxs

# Ids in the installer's tables: a letter, then letters, digits, "_" and ".",
# at most 72 characters; one made from the path's digest is unique enough.
id() { echo "$1$(printf '%s' "$2" | md5sum | cut -c1-24)"; }
xml() { local s=${1//&/&amp;}; s=${s//</&lt;}; s=${s//>/&gt;}; echo "${s//\"/&quot;}"; }


emit_dir() { # emit_dir RELATIVE_FOLDER INDENT: its files, then its folders
  local rel=$1 pad=$2 path entry name cid
  path=$stage${rel:+/$rel}
  while IFS= read -r -d '' entry; do
    name=${entry##*/}
    local relfile=${rel:+$rel/}$name
    cid=$(id c "$relfile")
    echo "$pad<Component Id=\"$cid\" Guid=\"*\" Win64=\"yes\">"
    echo "$pad  <File Id=\"$(id f "$relfile")\" Name=\"$(xml "$name")\" Source=\"$(xml "$relfile")\" KeyPath=\"yes\"/>"
    if [ "$relfile" = "$target" ]; then
      echo "$pad  <Shortcut Id=\"StartQuorvel\" Directory=\"ProgramMenuFolder\" Name=\"Quorvel\" Target=\"[#$(id f "$relfile")]\" WorkingDirectory=\"INSTALLDIR\"/>"
      echo "$pad  <Shortcut Id=\"StartQuorvelFresh\" Directory=\"ProgramMenuFolder\" Name=\"Quorvel (frische Beispieldatenbank)\" Target=\"[#$(id f "$relfile")]\" Arguments=\"--neu\" WorkingDirectory=\"INSTALLDIR\"/>"
    fi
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
{
  cat <<EOF
<?xml version="1.0" encoding="utf-8"?>
<Wix xmlns="http://schemas.microsoft.com/wix/2006/wi">
  <Product Id="*" Name="Quorvel" Language="1031" Codepage="1252" Version="$version" Manufacturer="Quorvel"
           UpgradeCode="6c0e7e3a-3f5b-4d0e-9a63-2f1b7c9d4e21">
    <Package InstallerVersion="500" Compressed="yes" InstallScope="perMachine" Languages="1031"
             SummaryCodepage="1252" Manufacturer="Quorvel" Description="Quorvel $version"
             Comments="SQL-Abfragen im Unterricht üben"/>
    <MajorUpgrade DowngradeErrorMessage="Eine neuere Version von Quorvel ist schon installiert."/>
    <Media Id="1" Cabinet="quorvel.cab" EmbedCab="yes"/>
    <Property Id="ARPNOMODIFY" Value="1"/>
    <Directory Id="TARGETDIR" Name="SourceDir">
      <Directory Id="ProgramFiles64Folder">
        <Directory Id="INSTALLDIR" Name="Quorvel">
$body
        </Directory>
      </Directory>
      <Directory Id="ProgramMenuFolder"/>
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
