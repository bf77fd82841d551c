#!/usr/bin/env bash
# Builds Tessoran (installing what is missing) and runs every test.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tessoran_install_missing
tessoran_build RelWithDebInfo
ctest --test-dir "$TESSORAN_BUILD" --output-on-failure -j2
