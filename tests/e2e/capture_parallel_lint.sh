#!/bin/bash
# SPDX-License-Identifier: MIT
# The split capture's orchestration is shellcheck clean, notes included.
HERE=$(readlink -f "$(dirname "$0")")
command -v shellcheck >/dev/null || { echo "FAIL: no shellcheck (Debian package shellcheck)" >&2; exit 1; }
shellcheck "$HERE/../../scripts/capture-parallel.sh" || { echo "FAIL: shellcheck findings" >&2; exit 1; }
echo "ok"
