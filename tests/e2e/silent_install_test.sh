#!/usr/bin/env bash
# /S: a silent install into a chosen root with a log, without any window
# (the driver watches for one all through the run), exit code 0; every
# entry byte for byte, the data files, the log line for line. A second run
# with the default root appends to the same log, and only the two installs
# changed anything on drive C:.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:70000; readme.txt:1500; 表示ソ.dat:1024; empty.bin:0" \
        "data|data|data; 表データ.bin:3000; b.txt:1"
expect_uninstaller_copy
# A kit that registers ends each install with the uninstaller's copy and the
# entry: the log lines $1 with those lines, for the install folder $2, in
# place of @REGISTRATION@.
with_registration() {
  local lines=""
  if kit_registers; then lines="file: $2\\uninstall.exe"$'\n'"register: $ENTRY_KEY\\Orvenna"; fi
  sed '/^$/d' <<<"${1/@REGISTRATION@/$lines}"
}
root="$(c_drive)/インストール先"
mkdir -p "$root" "$(c_drive)/logs"
before=$(c_tree)

watch_windows
run_installer /S '/DIR=C:\インストール先\' '/LOG=C:\logs\install.log' /noshortcut
expect "exit code" 0 "$STATUS"
expect_no_window
expect_tree "program files" "$OUT/expect-a" "$root/Orvenna"
expect_tree "data files" "$OUT/expect-b" "$(data_temp_dir)"
[ ! -e "$(desktop_dir)/Orvenna.lnk" ] || fail "/NOSHORTCUT wrote a shortcut"
[ ! -e "$(c_drive)/Program Files/Orvenna" ] || fail "something was installed under the default root"
echo "ok: no shortcut, nothing under the default root"
run1=$(cat <<'EOF'
start: "D:\pellisor.exe" /S /DIR=C:\インストール先\ /LOG=C:\logs\install.log /noshortcut
kit: D:\dataa.ads: display name "Orvenna", folder "Orvenna", launch file "Orvenna.exe"
install: root C:\インストール先
folder: C:\インストール先\Orvenna
file: C:\インストール先\Orvenna\Orvenna.exe
file: C:\インストール先\Orvenna\readme.txt
file: C:\インストール先\Orvenna\表示ソ.dat
file: C:\インストール先\Orvenna\empty.bin
shortcut: left out (/NOSHORTCUT)
folder: C:\ProgramData\Orvenna D
folder: C:\ProgramData\Orvenna D\kvtemp976
file: C:\ProgramData\Orvenna D\kvtemp976\表データ.bin
file: C:\ProgramData\Orvenna D\kvtemp976\b.txt
@REGISTRATION@
message: インスト－ルが終了しました。
exit: exit code 0: done
EOF
)
run1=$(with_registration "$run1" 'C:\インストール先\Orvenna')
expect_log "the log" "$(c_drive)/logs/install.log" "$run1"

# Again with the default root and the shortcut; the log gets the second run.
watch_windows
run_installer -S '/LOG=C:\logs\install.log'
expect "second exit code" 0 "$STATUS"
expect_no_window "no window during the second run"
expect_tree "program files under the default root" "$OUT/expect-a" "$(c_drive)/Program Files/Orvenna"
expect_link "shortcut" "$(desktop_dir)/Orvenna.lnk" 'C:\Program Files\Orvenna\Orvenna.exe'
desk_rel=$(desktop_dir)
desk_rel=${desk_rel#"$(c_drive)/"}
desktop='C:\'${desk_rel//\//\\}
run2=$(cat <<EOF
start: "D:\\pellisor.exe" -S /LOG=C:\\logs\\install.log
kit: D:\\dataa.ads: display name "Orvenna", folder "Orvenna", launch file "Orvenna.exe"
install: root C:\\Program Files
folder: C:\\Program Files\\Orvenna
file: C:\\Program Files\\Orvenna\\Orvenna.exe
file: C:\\Program Files\\Orvenna\\readme.txt
file: C:\\Program Files\\Orvenna\\表示ソ.dat
file: C:\\Program Files\\Orvenna\\empty.bin
shortcut: $desktop\\Orvenna.lnk -> C:\\Program Files\\Orvenna\\Orvenna.exe
folder: C:\\ProgramData\\Orvenna D
folder: C:\\ProgramData\\Orvenna D\\kvtemp976
file: C:\\ProgramData\\Orvenna D\\kvtemp976\\表データ.bin
file: C:\\ProgramData\\Orvenna D\\kvtemp976\\b.txt
@REGISTRATION@
message: インスト－ルが終了しました。
exit: exit code 0: done
EOF
)
run2=$(with_registration "$run2" 'C:\Program Files\Orvenna')
expect_log "the log of both runs" "$(c_drive)/logs/install.log" "$run1"$'\n'"$run2"

# Only the two installs and the log: nothing else on C: changed.
expected_new=$(printf '%s\n' ./インストール先/Orvenna "./Program Files/Orvenna" "./ProgramData/Orvenna D" \
  "./ProgramData/Orvenna D/kvtemp976" ./logs/install.log "./$desk_rel/Orvenna.lnk" | LC_ALL=C sort)
added=$(LC_ALL=C comm -13 <(echo "$before") <(c_tree) |
  grep -Ev '^\./(インストール先/Orvenna|Program Files/Orvenna|ProgramData/Orvenna D/kvtemp976)/' || true)
expect "what the runs added on C:" "$expected_new" "$added"
expect "nothing removed from C:" "" "$(LC_ALL=C comm -23 <(echo "$before") <(c_tree))"
