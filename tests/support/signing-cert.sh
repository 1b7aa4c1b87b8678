# shellcheck shell=bash
# Sourced by the signing tests: throw-away certificates made with openssl.
#
# make_signing_cert DIR NAME PASSWORD [DAYS [EKU]]: DIR/NAME.p12 (key and
# self-signed certificate, packed with PASSWORD) and DIR/NAME.pem (the
# certificate alone). DAYS < 0 gives a certificate that has expired; EKU is
# the extended key usage (default codeSigning).
make_signing_cert() {
  local dir=$1 name=$2 pass=$3 days=${4:-2} eku=${5:-codeSigning}
  mkdir -p "$dir"
  openssl req -new -newkey rsa:2048 -nodes -subj "/CN=Orvenna Test $name" \
    -keyout "$dir/$name.key" -out "$dir/$name.csr" 2>/dev/null
  printf 'extendedKeyUsage=%s\nkeyUsage=digitalSignature\n' "$eku" >"$dir/$name.ext"
  openssl x509 -req -in "$dir/$name.csr" -signkey "$dir/$name.key" -days "$days" \
    -extfile "$dir/$name.ext" -out "$dir/$name.pem" 2>/dev/null
  printf '%s\n' "$pass" | openssl pkcs12 -export -inkey "$dir/$name.key" -in "$dir/$name.pem" \
    -passout stdin -out "$dir/$name.p12"
  rm -f "$dir/$name.key" "$dir/$name.csr" "$dir/$name.ext"
}
