#!/usr/bin/env bash
# Builds Tessoran (installing what is missing) and starts it.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
tessoran_install_missing
tessoran_build
exec "$TESSORAN_BUILD/app/tessoran" "$@"
