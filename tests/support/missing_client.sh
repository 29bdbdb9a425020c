#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tests/support/missing_client.sh WHAT PACKAGE — the verdict on a test whose external client
# (from Debian's PACKAGE) is missing, WHAT saying what is not there. Where CI is set, or
# where PACKAGE is on the list `scripts/install-deps.sh --tests` installs (so `make test`
# would have put it in place), the client should be there: one FAILED line, exit 1.
# Otherwise one SKIPPED line and exit 77, which ctest counts as skipped.
set -euo pipefail
what=$1 package=$2
here=$(dirname "$(realpath "${BASH_SOURCE[0]}")")
if [ -n "${CI:-}" ]; then
  echo "FAILED: $what (CI is set, so every client must run)"
  exit 1
fi
if "$here/../../scripts/install-deps.sh" --tests --list | grep -qx -- "$package"; then
  echo "FAILED: $what, though $package is on the install list (scripts/install-deps.sh --tests installs it)"
  exit 1
fi
echo "SKIPPED: $what ($package)"
exit 77
