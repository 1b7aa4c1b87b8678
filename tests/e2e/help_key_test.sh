#!/usr/bin/env bash
# F1 calls the help engine with the program's path and ".HLP", HELP_CONTEXT
# (cmd=1) and the help context of the dialog holding the focus: 0x20000 +
# 102 in the installer dialog, 0x20000 + 100 in the About box. No help file
# exists, and Wine's engine says so in a box of its own. Shift+F1 and
# Ctrl+F1 ask for no help (under Wine, Alt+F1 never becomes WM_HELP at all;
# win_dialog_test holds each modifier in turn). The dialog survives it all
# and closes as usual.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:10" "d|d|d; x.dat:5"

# The engine runs as the installer's child and inherits its WINEDEBUG: its
# trace names every request it got, in the installer's log.
export WINEDEBUG=+winhelp
start_installer
export WINEDEBUG=-all
help_requests() { sed -n 's/.*WINHELP_HandleCommand Got\[[0-9]*\]: //p' "$OUT/installer.log"; }

# help_box WHAT: the engine's box for the missing file, dismissed.
help_box() {
  local box
  box=$(drive wait "#32770" "エラー") || fail "$1: the help engine showed nothing"
  drive text "$box" 65535 >"$OUT/help-box.txt"
  grep -F -q "'D:\\pellisor.HLP'" "$OUT/help-box.txt" || fail "$1: the help engine was not asked for D:\\pellisor.HLP: $(cat "$OUT/help-box.txt")"
  echo "ok: $1: help file D:\\pellisor.HLP asked for"
  wine_screenshot "$OUT/help.png"
  drive click "$box" 7  # "いいえ": do not look for the file
  drive gone "$box" || fail "$1: the help engine's box stayed open"
}

drive type "$DLG" f1
help_box "F1 in the dialog"
expect "request for the dialog" 'cmd=1 data=00020066 fn="D:\\pellisor.HLP"' "$(help_requests)"

for key in shift+f1 ctrl+f1; do
  drive type "$DLG" $key
  if drive wait -t 2000 "#32770" "エラー" >/dev/null 2>&1; then fail "$key started the help engine"; fi
  expect "no request for $key" 1 "$(help_requests | wc -l)"
done

drive syscmd "$DLG" 16
expect_box "$DLG"
ABOUT=$BOX
drive type "$ABOUT" f1
help_box "F1 in the About box"
expect "request for the About box" 'cmd=1 data=00020064 fn="D:\\pellisor.HLP"' "$(help_requests | sed -n 2p)"
drive key "$ABOUT" escape
drive gone "$ABOUT" || fail "the About box stayed open"

expect "two requests in all" 2 "$(help_requests | wc -l)"
expect "dialog usable" "visible enabled" "$(drive state "$DLG")"
drive key "$DLG" escape
expect_installer_ends
