#!/usr/bin/env bash
# Plausible mistakes in the code that keeps pupils safe, one at a time: each
# entry of scripts/mutants.txt is applied to a copy of the tree in
# build-mutants/src, built in build-mutants/build, and the ctest entries it
# names are run. A mistake that every one of them passes has survived, and
# the script fails. The work tree itself is never changed.
#   scripts/mutants.sh [NAME-REGEX]    (./test --mutants [NAME-REGEX])
# NAME-REGEX picks entries by name (grep -E); QUORVEL_JOBS sets the build's
# and ctest's parallelism.
set -uo pipefail
QUORVEL_ROOT=${QUORVEL_ROOT:-$(cd "$(dirname "$0")/.." && pwd)}
. "$QUORVEL_ROOT/scripts/setup.sh"
quorvel_setup || exit 1
table="$QUORVEL_ROOT/scripts/mutants.txt"
pick=${1:-}
jobs=${QUORVEL_JOBS:-$(nproc)}
scratch="$QUORVEL_ROOT/build-mutants"
src="$scratch/src" dir="$scratch/build"
log="$scratch/log"
mkdir -p "$src" "$log"

# The copy follows the work tree, its tracked and new files; a file is
# copied only when it differs, so that the scratch build stays incremental,
# and gets a new time, so that it is rebuilt (also where a run that was
# stopped left a mistake in the copy).
sync_copy() {
  (cd "$QUORVEL_ROOT" && git ls-files -z --cached --others --exclude-standard) |
    while IFS= read -r -d '' f; do
      [ -f "$QUORVEL_ROOT/$f" ] || continue
      if ! cmp -s "$QUORVEL_ROOT/$f" "$src/$f"; then
        mkdir -p "$(dirname "$src/$f")"
        cp "$QUORVEL_ROOT/$f" "$src/$f"
      fi
    done
}

# Replaces the one occurrence of $FIND in $1 by $REPLACE (\n in either is a
# line break); fails when the text is not there exactly once (the entry no
# longer fits the code).
apply_mutant() {
  perl -e '
    my ($find, $replace) = ($ENV{FIND}, $ENV{REPLACE});
    s/\\n/\n/g for $find, $replace;
    open(my $in, "<", $ARGV[0]) or die "cannot read: $!\n";
    my $text = do { local $/; <$in> };
    close $in;
    my $n = () = $text =~ /\Q$find\E/g;
    die "the text to find is there $n times\n" if $n != 1;
    $text =~ s/\Q$find\E/$replace/;
    open(my $out, ">", $ARGV[0]) or die "cannot write: $!\n";
    print $out $text;
    close $out or die "cannot write: $!\n";
  ' "$1"
}

# The entries: blocks of "name:", "file:", "find:", "replace:" and "tests:"
# lines, separated by blank lines; "#" starts a comment line.
names=() files=() finds=() replaces=() tests=()
read_table() {
  local line key value name="" file="" find="" replace="" test=""
  flush() {
    if [ -n "$name" ]; then
      if [ -z "$file" ] || [ -z "$find" ] || [ -z "$test" ]; then
        echo "mutants.txt: entry \"$name\" lacks file, find or tests" >&2; exit 2
      fi
      names+=("$name") files+=("$file") finds+=("$find") replaces+=("$replace") tests+=("$test")
    fi
    name="" file="" find="" replace="" test=""
  }
  while IFS= read -r line || [ -n "$line" ]; do
    case $line in
      "#"*) continue ;;
      "") flush; continue ;;
    esac
    key=${line%%:*}
    value=${line#*:}
    value=${value# }
    case $key in
      name) name=$value ;;
      file) file=$value ;;
      find) find=$value ;;
      replace) replace=$value ;;
      tests) test=$value ;;
      *) echo "mutants.txt: unknown line: $line" >&2; exit 2 ;;
    esac
  done < "$table"
  flush
}
read_table

export QT_QPA_PLATFORM=offscreen
sync_copy
if [ ! -f "$dir/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null || exit 1
fi

# $1: the entries as a ctest -R regex, $2: the log file (appended to). Each
# entry keeps its own time limit, so a mistake that hangs fails within it.
run_entries() {
  (cd "$dir" && ctest -R "$1" -LE fault_all -j "$jobs" --stop-on-failure --output-on-failure) >>"$2" 2>&1
}

selected=()
for i in "${!names[@]}"; do
  if [ -z "$pick" ] || grep -qE -- "$pick" <<<"${names[$i]}"; then selected+=("$i"); fi
done
[ ${#selected[@]} -gt 0 ] || { echo "no entry matches $pick" >&2; exit 2; }
echo "building the unchanged copy in $dir"
rm -f "$log"/*.txt
cmake --build "$dir" -j "$jobs" >"$log/build-unchanged.txt" 2>&1 || { echo "the unchanged copy does not build: $log/build-unchanged.txt" >&2; exit 1; }
# The unchanged copy must pass every entry the table names, or a failure
# would count as a catch; and each entry's tests must name some.
for t in $(for i in "${selected[@]}"; do echo "${tests[$i]}"; done | sort -u); do
  found=$(cd "$dir" && ctest -N -R "$t" -LE fault_all | sed -n 's/^Total Tests: //p')
  [ "${found:-0}" -gt 0 ] || { echo "mutants.txt: tests \"$t\" name no ctest entry" >&2; exit 2; }
done
union=$(for i in "${selected[@]}"; do echo "${tests[$i]}"; done | sort -u | paste -sd'|')
if ! run_entries "$union" "$log/unchanged.txt"; then
  echo "the unchanged copy fails its entries: $log/unchanged.txt" >&2; exit 1
fi

caught=0 survived=() broken=()
for i in "${selected[@]}"; do
  name=${names[$i]} file=${files[$i]}
  slug=$(tr -c 'A-Za-z0-9\n' '-' <<<"$name" | cut -c1-60)
  printf '%-72s ' "$name"
  if ! FIND=${finds[$i]} REPLACE=${replaces[$i]} apply_mutant "$src/$file" 2>"$log/$slug.txt"; then
    echo "NOT APPLIED ($file: $(cat "$log/$slug.txt"))"
    broken+=("$name"); continue
  fi
  start=$SECONDS
  if ! cmake --build "$dir" -j "$jobs" >>"$log/$slug.txt" 2>&1; then
    echo "DOES NOT BUILD ($log/$slug.txt)"
    broken+=("$name")
  elif run_entries "${tests[$i]}" "$log/$slug.txt"; then
    echo "SURVIVED ($((SECONDS - start)) s)"
    survived+=("$name")
  else
    echo "caught ($((SECONDS - start)) s)"
    caught=$((caught + 1))
  fi
  cp "$QUORVEL_ROOT/$file" "$src/$file"  # newer than the mistake's objects
done
# The copy's build ends unchanged again, for the next run.
cmake --build "$dir" -j "$jobs" >/dev/null 2>&1

echo "mutants caught: $caught of ${#selected[@]}"
for n in "${survived[@]}"; do echo "  survived: $n"; done
for n in "${broken[@]}"; do echo "  not applied or not built (fix the entry): $n"; done
[ ${#survived[@]} -eq 0 ] && [ ${#broken[@]} -eq 0 ]
