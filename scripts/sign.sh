# shellcheck shell=bash disable=SC2154
# Signing for scripts/kit.sh (sourced): reads the key's password, checks the
# certificate, signs a program with osslsigncode and verifies the signature.
# Uses kit.sh's p12, pass_env, pass_file, tsa, display and dist.
#
# The password lives only in this shell's memory and reaches openssl and
# osslsigncode through a pipe on their standard input: never an argument (the
# process list shows those to every user), an exported variable or a file.

sign_fail() {
  echo "kit: $*; $dist is unchanged" >&2
  exit 1
}

# The first lines that say why a tool failed, indented.
sign_reasons() {
  grep -E -i 'error|fail|unsupported|mismatch|unable|invalid' "$1" | grep -v -x 'Failed' | head -3 |
    sed -E 's/^[[:space:]]*//; s/^[0-9A-F]+:error:[0-9A-F]+://; s/^/    /' >&2 || true
}

# sign_prepare DIR: the password, the signer's certificate and the CA list
# for verifying, in DIR (private: inside the stage folder, removed with it).
sign_prepare() {
  sign_dir=$1
  if ! command -v osslsigncode >/dev/null || ! command -v openssl >/dev/null; then
    sign_fail "signing needs osslsigncode and openssl (./scripts/setup.sh installs them)"
  fi
  [ -f "$p12" ] && [ -r "$p12" ] || sign_fail "--sign-pkcs12 $p12: no such readable file"
  if [ -n "$pass_env" ] && [ -n "$pass_file" ]; then
    sign_fail "give the password once: --sign-password-env or --sign-password-file"
  elif [ -n "$pass_env" ]; then
    [[ $pass_env =~ ^[A-Za-z_][A-Za-z0-9_]*$ ]] ||
      sign_fail "--sign-password-env takes the name of an environment variable, not \"${pass_env:0:1}...\""
    [ -n "${!pass_env+set}" ] || sign_fail "--sign-password-env $pass_env: that environment variable is not set"
    sign_pass=${!pass_env}
    # The programs this script starts have no use for it.
    unset "$pass_env"
  elif [ -n "$pass_file" ]; then
    [ -f "$pass_file" ] && [ -r "$pass_file" ] || sign_fail "--sign-password-file $pass_file: no such readable file"
    sign_pass=""
    IFS= read -r sign_pass <"$pass_file" || true
  else
    sign_fail "--sign-pkcs12 needs its password: --sign-password-env NAME or --sign-password-file FILE"
  fi

  mkdir -m 700 "$sign_dir"
  local log=$sign_dir/openssl.log legacy=()
  until printf '%s\n' "$sign_pass" |
      openssl pkcs12 "${legacy[@]}" -in "$p12" -passin stdin -nokeys -out "$sign_dir/certs.pem" 2>"$log"; do
    # Files made with older tools use ciphers that OpenSSL 3 keeps apart.
    if [ ${#legacy[@]} -eq 0 ] && grep -q -i 'unsupported' "$log"; then
      legacy=(-legacy)
      continue
    fi
    if grep -q -i 'mac verify\|invalid password' "$log"; then
      sign_fail "$p12: wrong password"
    fi
    sign_fail "$p12: cannot read it as a PKCS#12 file"
  done
  printf '%s\n' "$sign_pass" |
    openssl pkcs12 "${legacy[@]}" -in "$p12" -passin stdin -nokeys -clcerts 2>"$log" |
    openssl x509 -out "$sign_dir/signer.pem" 2>>"$log" ||
    sign_fail "$p12: holds no certificate of its own key"

  local cert=$sign_dir/signer.pem
  sign_subject=$(openssl x509 -in "$cert" -noout -subject -nameopt oneline | sed 's/^subject= *//')
  local not_before not_after eku
  not_before=$(openssl x509 -in "$cert" -noout -startdate | sed 's/^notBefore=//')
  not_after=$(openssl x509 -in "$cert" -noout -enddate | sed 's/^notAfter=//')
  openssl x509 -in "$cert" -noout -checkend 0 >/dev/null ||
    sign_fail "the certificate of $p12 ($sign_subject) expired on $not_after"
  [ "$(date -u -d "$not_before" +%s)" -le "$(date -u +%s)" ] ||
    sign_fail "the certificate of $p12 ($sign_subject) is valid only from $not_before"
  # Without the extension a certificate serves every purpose; with it, it
  # must name code signing.
  eku=$(openssl x509 -in "$cert" -noout -ext extendedKeyUsage 2>/dev/null || true)
  if [ -n "$eku" ] && ! grep -q 'Code Signing' <<<"$eku"; then
    sign_fail "the certificate of $p12 ($sign_subject) is not for code signing (extended key usage:$(tail -n +2 <<<"$eku" | tr -s ' '))"
  fi

  # Verification trusts the system's CA list and the certificates in the
  # .p12, so that a self-signed or private-CA certificate verifies too.
  sign_cafile=$sign_dir/ca.pem
  cat /etc/ssl/certs/ca-certificates.crt "$sign_dir/certs.pem" >"$sign_cafile" 2>/dev/null ||
    cp "$sign_dir/certs.pem" "$sign_cafile"
  echo "kit: signing with $p12 ($sign_subject, valid until $not_after)"
}

# sign_program EXE: signs EXE in place, then verifies the signature.
sign_program() {
  local exe=$1 name=${1##*/}
  local out=$sign_dir/$name log=$sign_dir/$name.log ts=()
  [ -z "$tsa" ] || ts=(-ts "$tsa")
  if ! printf '%s\n' "$sign_pass" |
      osslsigncode sign -pkcs12 "$p12" -readpass /dev/stdin -h sha256 -n "$display" "${ts[@]}" \
        -in "$exe" -out "$out" >"$log" 2>&1; then
    if [ -n "$tsa" ] && grep -q -i 'timestamping failed\|HTTP failure' "$log"; then
      sign_reasons "$log"
      sign_fail "signing $name: no time stamp from $tsa (is the server reachable?)"
    fi
    sign_reasons "$log"
    sign_fail "signing $name failed"
  fi
  mv "$out" "$exe"
  if ! osslsigncode verify -CAfile "$sign_cafile" -in "$exe" >"$log" 2>&1; then
    sign_reasons "$log"
    sign_fail "the signature of $name does not verify"
  fi
  echo "kit: $name signed${tsa:+ and time-stamped}, signature verified"
}
