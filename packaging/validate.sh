#!/usr/bin/env bash
# Builds the Debian package from a configured build tree and runs the
# desktop's validators on it: desktop-file-validate on the menu entry,
# appstreamcli on the AppStream metainfo, lintian on the package. Any error
# fails; lintian's warnings fail too, except those listed in
# packaging/lintian-accepted.txt with the reason they are accepted.
# Installs the validators when they are missing and this runs as root.
#
#   packaging/validate.sh [BUILD_DIR]     (default: build)
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)

missing=()
command -v desktop-file-validate > /dev/null || missing+=(desktop-file-utils)
command -v appstreamcli > /dev/null || missing+=(appstream)
command -v lintian > /dev/null || missing+=(lintian)
if [[ ${#missing[@]} -gt 0 ]]; then
    if [[ $(id -u) -eq 0 ]]; then
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" > /dev/null
    else
        echo "The validators need: sudo apt-get install -y ${missing[*]}" >&2
        exit 1
    fi
fi

out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
cmake --build "$build" --target tessoran tessoran-cli tessoran_docs
(cd "$build" && cpack -G DEB -B "$out" > "$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/tessoran_*.deb)
mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"

fail=0
echo "== desktop-file-validate"
desktop-file-validate "$out/root/usr/share/applications/io.github.pellucar.tessoran.desktop" || fail=1
echo "== appstreamcli validate --no-net"
appstreamcli validate --no-net "$out/root/usr/share/metainfo/io.github.pellucar.tessoran.metainfo.xml" || fail=1
echo "== lintian"
# Tags lintian reports that are accepted, one a line before a '#' and its reason.
accepted=$(sed -e 's/#.*//' -e '/^[[:space:]]*$/d' "$here/lintian-accepted.txt" | awk '{print $1}')
lintian --tag-display-limit 0 "$deb" > "$out/lintian.log" 2>&1 || true
cat "$out/lintian.log"
while IFS= read -r line; do
    case $line in
        E:* | W:*)
            tag=$(printf '%s\n' "$line" | awk '{print $3}')
            if [[ $line == E:* ]] || ! grep -qx "$tag" <<< "$accepted"; then
                echo "not accepted: $line"
                fail=1
            fi
            ;;
    esac
done < "$out/lintian.log"
[[ $fail -eq 0 ]] && echo "validators: the package follows the desktop's rules"
exit "$fail"
