#!/usr/bin/env bash
# try-kit.sh --auto on the sample kit laid out by scripts/kit.sh: the round
# passes with a screenshot of each step; a kit whose program shows no window
# fails at the shortcut step, saying so, with status 1.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"

lay_out() {
  "$ORV_SOURCE_DIR/scripts/kit.sh" --adspack "$ORV_ADSPACK" --dist "$1" \
    --pellisor "$ORV_PELLISOR" --uninstall "$ORV_UNINSTALL" --settings "$ORV_KIT_SETTINGS" "${@:2}" >"$OUT/kit.log" 2>&1 ||
    { cat "$OUT/kit.log" >&2; fail "kit.sh"; }
}
try_kit() {
  ORV_TRY_KIT_DIR=$1 ORV_GUIDRIVER=$ORV_GUIDRIVER "$ORV_SOURCE_DIR/scripts/try-kit.sh" --auto --dist "$2" \
    >"$1.log" 2>&1
}

lay_out "$OUT/dist" --program "$ORV_SOURCE_DIR/sample/program" --program "$ORV_SAMPLE_EXE" \
  --data "$ORV_SOURCE_DIR/sample/data"
try_kit "$OUT/round" "$OUT/dist" || { cat "$OUT/round.log" >&2; fail "the round failed"; }
expect "verdict" "try-kit: install, shortcut, uninstall: passed" "$(tail -n 1 "$OUT/round.log")"
for png in install install-finished shortcut uninstall uninstall-done; do
  [ -s "$OUT/round/$png.png" ] || fail "no screenshot $png.png"
done
echo "ok: a screenshot of each step"

# The shortcut starts a console program (the driver) instead of one with a window.
mkdir -p "$OUT/silent/program" "$OUT/silent/data"
cp "$ORV_GUIDRIVER" "$OUT/silent/program/Orvenna.exe"
lay_out "$OUT/silent-dist" --program "$OUT/silent/program" --data "$OUT/silent/data"
status=0
ORV_TRY_KIT_TIMEOUT=3 try_kit "$OUT/silent" "$OUT/silent-dist" || status=$?
expect "status without the product's window" 1 "$status"
expect "verdict without the product's window" \
  'try-kit: install: passed; shortcut: FAILED (the window "Orvenna" did not appear within 3 s)' \
  "$(tail -n 1 "$OUT/silent.log")"
