#!/usr/bin/env bash
# Formats every C++ file of the repository with clang-format and the
# repository's .clang-format, in place; with --check changes nothing and
# fails, listing each file and line that differs, when a file is not
# formatted. Installs clang-format when it is missing and this runs as root.
#
#   scripts/format.sh            format before committing
#   scripts/format.sh --check    what CI runs
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

check=false
case "${1:-}" in
    --check) check=true ;;
    "") ;;
    *) echo "usage: scripts/format.sh [--check]" >&2; exit 2 ;;
esac

# Debian 12's clang-format is version 14; other versions break some lines
# differently.
format=$(command -v clang-format-14 || command -v clang-format || true)
if [[ -z $format ]]; then
    if [[ $(id -u) -eq 0 ]] && command -v apt-get > /dev/null; then
        apt-get update -qq
        DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends clang-format > /dev/null
        format=$(command -v clang-format-14 || command -v clang-format)
    else
        echo "clang-format is missing. Install it with: sudo apt-get install clang-format" >&2
        exit 1
    fi
fi

mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
if $check; then
    "$format" --dry-run --Werror "${files[@]}"
    echo "clang-format: ${#files[@]} files formatted"
else
    "$format" -i "${files[@]}"
fi
