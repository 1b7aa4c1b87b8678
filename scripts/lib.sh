# Sourced by the scripts and the test scripts: the small steps they share.
# shellcheck shell=bash

# configure_logged LOG CMAKE-ARGUMENTS...: configures a build tree; its
# output goes to LOG and is shown only when the step fails.
configure_logged() {
  local log=$1
  shift
  cmake "$@" >"$log" 2>&1 || { cat "$log" >&2; return 1; }
}

# tree_list DIR: what lies below DIR, relative names sorted by their bytes, on
# one line (empty for an empty or missing folder).
tree_list() {
  [ -d "$1" ] || return 0
  (cd "$1" && find . -mindepth 1 | sed 's|^\./||' | LC_ALL=C sort | tr '\n' ' ' | sed 's/ $//')
}
