#!/bin/sh
# What help2man reads to make adspack.1: the main help, then the help of
# each command it lists under "Commands:", each as a section of its own
# ("*adspack create*" is help2man's mark for one).
# usage: manual.sh ADSPACK --help|--version
set -eu
adspack=$1
if [ "${2:-}" = --version ]; then exec "$adspack" --version; fi
"$adspack" --help
for cmd in $("$adspack" --help | awk '/^Commands:/ { on = 1; next } on && !NF { exit } on { print $1 }'); do
  printf '\n*adspack %s*\n\n' "$cmd"
  "$adspack" "$cmd" --help
done
