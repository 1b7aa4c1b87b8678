#!/usr/bin/env bash
# The uninstaller's window: its one button; closing it without a click
# changes nothing; a click removes everything, a second click removes
# nothing and the window stays; the close box ends the program.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
install_orvenna
snapshot() { (cd "$(c_drive)" && find . -path ./windows -prune -o -print | sort); }
before=$(snapshot)

start_uninstaller
expect "window title" "$(cp932_hex "アンインストール")" "$(drive -x caption "$FORM")"
expect "the one button" "1 Button visible Orvennaをアンインストール" "$(drive children "$FORM")"
expect_text_bytes "button text bytes" "Orvennaをアンインストール" "$(drive -x text "$FORM" 1)"
expect "button size" "225 33" "$(drive rect "$FORM" 1 | cut -d' ' -f3,4)"
wine_screenshot "$OUT/window.png"
drive syscmd "$FORM" 0xF060
expect_uninstaller_ends
expect "closing without a click changes nothing" "$before" "$(snapshot)"

start_uninstaller
drive click "$FORM" 1
wait_removed "first click" "$(c_drive)/Program Files/Orvenna" "$(c_drive)/ProgramData/Orvenna D" \
  "$(desktop_dir)/Orvenna.lnk"
mkdir -p "$(c_drive)/Program Files/Orvenna2"
echo x >"$(desktop_dir)/Other.lnk"
after=$(snapshot)
drive click "$FORM" 1
expect_no_box "$FORM" "second click: no message"
expect "second click removes nothing" "$after" "$(snapshot)"
expect "window stays, button usable" "visible enabled" "$(drive state "$FORM")"
expect "the button is still there" "1 Button visible Orvennaをアンインストール" "$(drive children "$FORM")"
drive syscmd "$FORM" 0xF060
expect_uninstaller_ends
