#!/usr/bin/env bash
# The kit as a vendor ships it: the sample product laid out by scripts/kit.sh
# (what ./scripts/build.sh puts into dist/ and dist.iso), the image's files
# as Windows reads them (Joliet) as a read-only medium drive, the program
# its autorun.inf opens installing, then the desktop shortcut opened as a
# user would: the installed program's window "Orvenna" comes up; the kit's
# uninstaller then removes it all.
source "$ORV_SOURCE_DIR/tests/e2e/lib.sh"
e2e_begin

KIT=$OUT/dist
# kit_signed_test.sh: the same round on a kit signed with a throw-away certificate.
sign=()
if [ -n "${KIT_SIGNED:-}" ]; then
  source "$ORV_SOURCE_DIR/tests/support/signing-cert.sh"
  make_signing_cert "$OUT/certs" signer "kit password"
  printf 'kit password\n' >"$OUT/certs/password"
  sign=(--sign-pkcs12 "$OUT/certs/signer.p12" --sign-password-file "$OUT/certs/password")
fi
"$ORV_SOURCE_DIR/scripts/kit.sh" --adspack "$ORV_ADSPACK" --dist "$KIT" "${sign[@]}" \
  --pellisor "$ORV_PELLISOR" --uninstall "$ORV_UNINSTALL" --settings "$ORV_KIT_SETTINGS" \
  --program "$ORV_SOURCE_DIR/sample/program" --program "$ORV_SAMPLE_EXE" \
  --data "$ORV_SOURCE_DIR/sample/data" >"$OUT/kit.log" 2>&1 || { cat "$OUT/kit.log" >&2; fail "kit.sh"; }
(cd "$KIT" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS"
for exe in ${KIT_SIGNED:+pellisor.exe uninstall.exe}; do
  osslsigncode verify -CAfile "$OUT/certs/signer.pem" -in "$KIT/$exe" >"$OUT/verify.log" 2>&1 || fail "$exe: signature"
  echo "ok: $exe signed, signature verified"
done
echo "ok: kit laid out"
MEDIUM=$OUT/medium
xorriso -no_rc -read_fs norock -osirrox on -indev "$KIT.iso" -extract / "$MEDIUM" >"$OUT/extract.log" 2>&1 ||
  { cat "$OUT/extract.log" >&2; fail "the image does not extract"; }
(cd "$MEDIUM" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS inside the image"
open=$(sed -n 's/^open=\(.*\)\r$/\1/p' "$MEDIUM/autorun.inf")
expect "autorun.inf opens" pellisor.exe "$open"
echo "ok: the image extracted, read-only: $(stat -c %A "$MEDIUM/$open")"
ln -sfn "$MEDIUM" "$WINEPREFIX/dosdevices/d:"
KIT_EXE="D:\\$open"

start_installer
install_finishes
drive syscmd "$DLG" 0xF060
expect_installer_ends

mkdir -p "$OUT/expect-a"
cp "$ORV_SOURCE_DIR"/sample/program/* "$ORV_SAMPLE_EXE" "$OUT/expect-a/"
expect_uninstaller_copy  # the kit's own, from the medium
expect_tree "program files" "$OUT/expect-a" "$(c_drive)/Program Files/Orvenna"
expect_tree "data files" "$ORV_SOURCE_DIR/sample/data" "$(data_temp_dir)"
lnk="$(desktop_dir)/Orvenna.lnk"
expect_link "shortcut" "$lnk" 'C:\Program Files\Orvenna\Orvenna.exe'

wine_start shortcut start /unix "$lnk"
win=$(drive wait OrvennaSampleWindow Orvenna) || fail "the window Orvenna did not appear"
wine_screenshot "$OUT/orvenna.png"
expect "the shortcut's program" Orvenna "$(drive caption "$win")"
drive syscmd "$win" 0xF060
drive gone "$win" || fail "the window Orvenna stayed open"
echo "ok: the window closed"

start_uninstaller
drive click "$FORM" 1
wait_removed "uninstalled" "$(c_drive)/Program Files/Orvenna" "$(c_drive)/ProgramData/Orvenna D" "$lnk"
drive syscmd "$FORM" 0xF060
expect_uninstaller_ends
chmod -R u+w "$MEDIUM"
