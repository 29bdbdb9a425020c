# SPDX-License-Identifier: MIT
# tests/support/clients.bash — for the shell tests of external clients: need_client TOOL
# PACKAGE returns when TOOL is on PATH, else ends the test with the verdict of
# missing_client.sh (a failure where the client should be there, else skipped, exit 77).
# Sourced by the tests; not a test itself.

CLIENTS_DIR=$(dirname "$(realpath "${BASH_SOURCE[0]}")")

# client_missing WHAT PACKAGE: ends the test, WHAT saying what is not there.
client_missing() {
  local rc=0
  bash "$CLIENTS_DIR/missing_client.sh" "$1" "$2" || rc=$?
  exit "$rc"
}

need_client() {
  command -v "$1" >/dev/null 2>&1 || client_missing "$1 is not installed" "$2"
}
