#!/usr/bin/env bash
# Two builds of the same sources, in two folders of different path lengths
# and started at different seconds, give the same kit byte for byte: every
# file of dist/ and anything the build puts beside it (a medium image).
# usage: reproducible_kit_test.sh REPO_DIR
set -euo pipefail
repo=$1
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# The sources as they are in the working tree (changes not yet committed
# too), without build trees or kits.
copy_sources() {
  mkdir -p "$2"
  if git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    (cd "$1" && git ls-files -z --cached --others --exclude-standard |
      while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
      xargs -0 cp -a --parents -t "$2")
  else
    (cd "$1" && tar -c --exclude=./build --exclude=./dist --exclude=./.git .) | tar -x -C "$2"
  fi
}
copy_sources "$repo" "$t/a/src"
copy_sources "$repo" "$t/second-build/src"

# The copies are no checkouts: both builds take the date that build.sh
# would take from this one.
if [ -z "${SOURCE_DATE_EPOCH:-}" ]; then
  SOURCE_DATE_EPOCH=$(git -C "$repo" log -1 --format=%ct 2>/dev/null) || SOURCE_DATE_EPOCH=1700000000
fi
export SOURCE_DATE_EPOCH

# The two builds run side by side, the second two seconds later: a link time
# stamp (seconds) differs between them.
start=$(date +%s)
build() { (cd "$1/src" && ./scripts/build.sh --dist "$1/dist") >"$1.log" 2>&1; }
build "$t/a" &
a=$!
sleep 2
build "$t/second-build" &
b=$!
status=0
wait $a || { cat "$t/a.log" >&2; status=1; }
wait $b || { cat "$t/second-build.log" >&2; status=1; }
[ $status -eq 0 ] || fail "a kit build failed"
echo "two kit builds: $(($(date +%s) - start)) s"

# Everything the builds made outside their sources.
made() { (cd "$1" && find . -path ./src -prune -o -type f -print | LC_ALL=C sort); }
[ -n "$(made "$t/a")" ] || fail "no kit was made"
[ "$(made "$t/a")" = "$(made "$t/second-build")" ] ||
  fail "the builds made different files: $(made "$t/a" | tr '\n' ' ') / $(made "$t/second-build" | tr '\n' ' ')"
differ=0
while IFS= read -r f; do
  if cmp "$t/a/$f" "$t/second-build/$f"; then echo "same: $f"; else differ=1; fi
done < <(made "$t/a")
[ $differ -eq 0 ] || fail "the two builds differ"

# No build folder's path in the programs.
for f in "$t"/a/dist/*.exe; do
  if strings -a "$f" | grep -F -e "$t" -e "$repo"; then fail "$(basename "$f") names a build path"; fi
done
echo "ok: the two kits are the same"
