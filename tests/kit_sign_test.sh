#!/usr/bin/env bash
# Signing in the kit layout (scripts/kit.sh) with the real programs and
# throw-away certificates: signed and verified programs that still pass the
# import check, a tampered program that fails verification, the password kept
# out of arguments and output, and every signing error stopping the kit with
# dist/ as it was.
# usage: kit_sign_test.sh ADSPACK PELLISOR UNINSTALL OBJDUMP REPO_DIR
set -euo pipefail
adspack=$1 pellisor=$2 uninstall=$3 objdump=$4 repo=$5
t=$(mktemp -d)
trap 'rm -rf "$t"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
# shellcheck source=tests/support/signing-cert.sh
source "$repo/tests/support/signing-cert.sh"

password='pa ss $(word) "quoted" ;x'
make_signing_cert "$t/certs" good "$password"
make_signing_cert "$t/certs" expired "$password" -1
make_signing_cert "$t/certs" server "$password" 2 serverAuth
printf 'not a key\n' >"$t/certs/text.p12"
printf '%s\n' "$password" >"$t/password"
chmod 600 "$t/password"

# Stand-ins for the two signing tools, first on PATH: they log their
# arguments, whether the kit's password variable reached them, and what their
# standard input is, and whether osslsigncode's -readpass names a file it can
# open (Debian 12's osslsigncode 2.5 opens it as one: "-" for standard input
# came later), then run the real tool.
mkdir "$t/spy"
for tool in openssl osslsigncode; do
  real=$(command -v "$tool")
  cat >"$t/spy/$tool" <<SPY
#!/bin/bash
{ printf '%s ' "\$0" "\$@"; echo
  [ -z "\${KIT_PASSWORD+set}" ] || echo "ENVIRONMENT HAS KIT_PASSWORD"
  [ -p /dev/stdin ] && echo "stdin: pipe"
  prev=""
  for a in "\$@"; do
    [ "\$prev" != -readpass ] || [ -r "\$a" ] || echo "READPASS IS NO FILE: \$a"
    prev=\$a
  done; } >>"$t/spy.log"
exec "$real" "\$@"
SPY
  chmod +x "$t/spy/$tool"
done

# The programs' own settings, with a launch file that sample/program holds
# (its Orvenna.exe is built elsewhere).
sed 's/^launch_file=.*/launch_file=readme.txt/' "$(dirname "$pellisor")/../kit-settings.txt" >"$t/settings"
run_kit() {
  PATH="$t/spy:$PATH" "$repo/scripts/kit.sh" --adspack "$adspack" --dist "$t/dist" \
    --pellisor "$pellisor" --uninstall "$uninstall" --settings "$t/settings" \
    --program "$repo/sample/program" --data "$repo/sample/data" "$@"
}
verify() { osslsigncode verify -CAfile "$t/certs/good.pem" -in "$1" >"$t/verify.log" 2>&1; }

# Without the options: the programs as built, no signature.
run_kit >"$t/log" 2>&1 || { cat "$t/log"; fail "unsigned kit failed"; }
cmp -s "$t/dist/pellisor.exe" "$pellisor" && cmp -s "$t/dist/uninstall.exe" "$uninstall" ||
  fail "an unsigned kit's programs differ from the built ones"
[ ! -e "$t/spy.log" ] || fail "an unsigned kit ran a signing tool: $(cat "$t/spy.log")"

# Signed, the password from the environment.
KIT_PASSWORD=$password run_kit --sign-pkcs12 "$t/certs/good.p12" --sign-password-env KIT_PASSWORD \
  >"$t/log" 2>&1 || { cat "$t/log"; fail "signed kit failed"; }
(cd "$t/dist" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match the signed programs"
[ "$(cd "$t/dist" && ls -A | tr '\n' ' ')" = "SHA256SUMS dataa.ads datab.ads pellisor.exe uninstall.exe " ] ||
  fail "dist holds: $(ls -A "$t/dist")"
for exe in pellisor.exe uninstall.exe; do
  verify "$t/dist/$exe" || { cat "$t/verify.log"; fail "$exe: the signature does not verify"; }
  grep -q 'Subject: /CN=Orvenna Test good' "$t/verify.log" || fail "$exe: not signed by the given certificate"
  "$repo/cmake/check-imports.sh" "$objdump" "$t/dist/$exe" "$repo/cmake/xp-imports.txt" >/dev/null ||
    fail "signed $exe fails the import check"
done
grep -q 'pellisor.exe signed, signature verified' "$t/log" || { cat "$t/log"; fail "no line on the verified signature"; }
grep -qF "$password" "$t/log" && fail "the password is in the kit's output"
grep -qF "$password" "$t/spy.log" && fail "the password is in a tool's arguments: $(grep -F "$password" "$t/spy.log")"
grep -q 'ENVIRONMENT HAS KIT_PASSWORD' "$t/spy.log" && fail "the password variable reached the tools"
grep -q 'READPASS IS NO FILE' "$t/spy.log" && fail "osslsigncode 2.5 cannot open its -readpass: $(grep 'READPASS' "$t/spy.log")"
[ "$(grep -c 'osslsigncode sign .*-readpass /dev/stdin ' "$t/spy.log")" = 2 ] || fail "osslsigncode did not read the password from stdin"
grep -A1 'osslsigncode sign' "$t/spy.log" | grep -q 'stdin: pipe' || fail "the password did not come through a pipe"
rm "$t/spy.log"

# A program with one byte of its code changed no longer verifies.
cp "$t/dist/pellisor.exe" "$t/tampered.exe"
text=$(LC_ALL=C "$objdump" -h "$t/tampered.exe" | awk '$2 == ".text" { print $6 }')
at=$((0x$text + 4096))
byte=$(od -An -tu1 -j "$at" -N1 "$t/tampered.exe" | tr -d ' ')
printf "\\x$(printf %02x $((byte ^ 0x55)))" | dd of="$t/tampered.exe" bs=1 seek="$at" conv=notrunc status=none
cmp -s "$t/tampered.exe" "$t/dist/pellisor.exe" && fail "the tampering changed nothing"
if verify "$t/tampered.exe"; then fail "a tampered program verifies"; fi
grep -q 'MISMATCH\|mismatch' "$t/verify.log" || { cat "$t/verify.log"; fail "no digest mismatch reported"; }

# The password from a file (its first line).
run_kit --sign-pkcs12 "$t/certs/good.p12" --sign-password-file "$t/password" >"$t/log" 2>&1 ||
  { cat "$t/log"; fail "signing with --sign-password-file failed"; }
verify "$t/dist/uninstall.exe" || fail "uninstall.exe signed with --sign-password-file does not verify"
rm -f "$t/spy.log"

# Errors: a clear message, the previous kit kept, no stage folder left.
cp -a "$t/dist" "$t/before"
printf 'wrong\n' >"$t/wrong"
expect_failure() {
  local message=$1
  shift
  if KIT_PASSWORD=$password run_kit "$@" >"$t/log" 2>&1; then fail "kit succeeded: $*"; fi
  grep -qF -- "$message" "$t/log" || { cat "$t/log"; fail "no message: $message"; }
  grep -qF "$password" "$t/log" && fail "the password is in the output after: $message"
  diff -r "$t/before" "$t/dist" >/dev/null || fail "dist changed after: $message"
  ls -A "$t" | grep -q '^\.dist\.' && fail "a stage folder was left behind after: $message"
  return 0
}
good=(--sign-pkcs12 "$t/certs/good.p12")
env=(--sign-password-env KIT_PASSWORD)
expect_failure "$t/certs/good.p12: wrong password" "${good[@]}" --sign-password-file "$t/wrong"
expect_failure "--sign-pkcs12 $t/none.p12: no such readable file" --sign-pkcs12 "$t/none.p12" "${env[@]}"
expect_failure "$t/certs/text.p12: cannot read it as a PKCS#12 file" --sign-pkcs12 "$t/certs/text.p12" "${env[@]}"
expect_failure "--sign-password-file $t/none: no such readable file" "${good[@]}" --sign-password-file "$t/none"
expect_failure "--sign-password-env UNSET_PASSWORD: that environment variable is not set" \
  "${good[@]}" --sign-password-env UNSET_PASSWORD
expect_failure "--sign-password-env takes the name of an environment variable" "${good[@]}" --sign-password-env "$password"
expect_failure "give the password once" "${good[@]}" "${env[@]}" --sign-password-file "$t/password"
expect_failure "--sign-pkcs12 needs its password" "${good[@]}"
expect_failure "go with --sign-pkcs12" --timestamp-url http://127.0.0.1:1/
expect_failure "(CN = Orvenna Test expired) expired on" --sign-pkcs12 "$t/certs/expired.p12" "${env[@]}"
expect_failure "(CN = Orvenna Test server) is not for code signing" --sign-pkcs12 "$t/certs/server.p12" "${env[@]}"
# No network here: an unreachable server, and that the URL is passed on.
expect_failure "signing pellisor.exe: no time stamp from http://127.0.0.1:1/ (is the server reachable?)" \
  "${good[@]}" "${env[@]}" --timestamp-url http://127.0.0.1:1/
grep -q 'osslsigncode sign .*-ts http://127.0.0.1:1/ ' "$t/spy.log" || fail "the time-stamp URL was not passed to osslsigncode"
echo "kit signing tests passed"
