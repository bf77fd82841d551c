#!/bin/sh
# Builds the Debian package from a configured build tree and checks that it
# holds the program, the command-line front end, the icons where the window
# looks for them, the menu entry, and declares its Qt dependencies.
# Usage: check_deb.sh <build dir>
set -eu
build=$(cd "$1" && pwd)
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

cmake --build "$build" --target tessoran tessoran-cli tessoran_docs
(cd "$build" && cpack -G DEB -B "$out" >"$out/cpack.log" 2>&1) || { cat "$out/cpack.log"; exit 1; }
deb=$(ls "$out"/tessoran_*.deb)
echo "built $deb"

fail=0
contents=$(dpkg-deb -c "$deb" | awk '{print $6}')
for path in ./usr/bin/tessoran ./usr/bin/tessoran-cli \
            ./usr/share/tessoran/logo.png ./usr/share/tessoran/logo.ico \
            ./usr/share/applications/io.github.pellucar.tessoran.desktop \
            ./usr/share/metainfo/io.github.pellucar.tessoran.metainfo.xml \
            ./usr/share/man/man1/tessoran.1.gz ./usr/share/man/man1/tessoran-cli.1.gz \
            ./usr/share/bash-completion/completions/tessoran-cli \
            ./usr/share/zsh/vendor-completions/_tessoran-cli \
            ./usr/share/fish/vendor_completions.d/tessoran-cli.fish \
            ./usr/share/doc/tessoran/copyright ./usr/share/doc/tessoran/changelog.gz \
            ./usr/share/icons/hicolor/32x32/apps/tessoran.png \
            ./usr/share/icons/hicolor/48x48/apps/tessoran.png \
            ./usr/share/icons/hicolor/16x16/apps/tessoran.png \
            ./usr/share/icons/hicolor/256x256/apps/tessoran.png \
            ./usr/share/icons/hicolor/scalable/apps/tessoran.svg; do
    if ! printf '%s\n' "$contents" | grep -qx "$path"; then
        echo "missing from the package: $path"
        fail=1
    fi
done

depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for lib in libqt6core6 libqt6gui6 libqt6widgets6 libc6; do
    case "$depends" in
        *"$lib"*) ;;
        *) echo "dependency not declared: $lib"; fail=1 ;;
    esac
done
[ "$(dpkg-deb -f "$deb" Package)" = tessoran ] || { echo "wrong package name"; fail=1; }

# The unpacked files: runnable binaries, a usable menu entry, the icons the
# window loads.
mkdir "$out/root"
dpkg-deb -x "$deb" "$out/root"
for bin in tessoran tessoran-cli; do
    [ -x "$out/root/usr/bin/$bin" ] || { echo "not executable: $bin"; fail=1; }
done
cmp -s "$out/root/usr/share/tessoran/logo.png" "$(dirname "$0")/../resources/logo.png" \
    || { echo "logo.png differs from resources/logo.png"; fail=1; }
grep -qx 'Exec=tessoran' "$out/root/usr/share/applications/io.github.pellucar.tessoran.desktop" \
    || { echo "desktop entry does not start tessoran"; fail=1; }
grep -qx 'Icon=tessoran' "$out/root/usr/share/applications/io.github.pellucar.tessoran.desktop" \
    || { echo "desktop entry names no icon"; fail=1; }
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$out/root/usr/share/applications/io.github.pellucar.tessoran.desktop" || fail=1
fi

[ "$fail" -eq 0 ] && echo "package contents as expected"
exit "$fail"
