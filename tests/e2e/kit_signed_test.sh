#!/usr/bin/env bash
# The kit scenario (kit_test.sh) on a signed kit: both programs signed with a
# throw-away certificate and verified, then installed, the shortcut started
# and everything uninstalled under Wine.
KIT_SIGNED=1
source "$ORV_SOURCE_DIR/tests/e2e/kit_test.sh"
