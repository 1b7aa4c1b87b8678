#!/usr/bin/env bash
# A silent run as an unprivileged user, with a read-only file where an entry
# goes: exit code 4 (Wine gives every process an administrator's token, so
# not 6), the access-denied report in the log; the file keeps its bytes,
# nothing after it is written.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin --unprivileged
e2e_kit "Orvenna|Orvenna|Orvenna.exe; Orvenna.exe:3000; readme.txt:1500; z.txt:5" "d|d|d; x.dat:300"
installed="$(c_drive)/Program Files/Orvenna"
mkdir -p "$installed"
printf 'kept' >"$installed/readme.txt"
e2e_unprivileged
chmod 444 "$installed/readme.txt"
run_installer() {
  set +e
  as_user wine "$KIT_EXE" "$@" >>"$OUT/installer.log" 2>&1 </dev/null
  STATUS=$?
  set -e
}

run_installer /S '/LOG=C:\users\Public\i.log'
expect "exit code" 4 "$STATUS"
log="$(c_drive)/users/Public/i.log"
expect "the report in the log" 'error: C:\Program Files\Orvenna\readme.txt へのｱｸｾｽは拒否されました。' \
  "$(tail -n2 "$log" | head -n1 | iconv -f CP932 -t UTF-8 | cut -d' ' -f3- | tr -d '\r')"
expect "the last line" 'exit: exit code 4: a file error while installing or removing' \
  "$(tail -n1 "$log" | cut -d' ' -f3- | tr -d '\r')"
cmp -s "$OUT/expect-a/Orvenna.exe" "$installed/Orvenna.exe" || fail "Orvenna.exe is not whole"
expect "read-only file keeps its bytes" kept "$(cat "$installed/readme.txt")"
[ ! -e "$installed/z.txt" ] || fail "an entry after the failing one was written"
[ ! -e "$(desktop_dir)/Orvenna.lnk" ] || fail "a shortcut was written"
echo "ok: nothing after the failing entry"
