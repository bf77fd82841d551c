#!/usr/bin/env bash
# Installs the Windows installer silently into a fresh Wine prefix as a user
# without administrator rights would, checks what it put where, runs the
# installed tessoran-cli.exe, starts the installed tessoran.exe under Xvfb
# until its window shows, then uninstalls and checks that nothing of it is
# left (the user's own ~/.pellucar_tessoran stays, as it should).
#   packaging/windows/check-installer.sh INSTALLER.exe VERSION
set -euo pipefail

installer=$(realpath "$1")
version=$2
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all USER=artist
xvfb_pid=
finish() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap finish EXIT
fail() {
    echo "check-installer: $*" >&2
    exit 1
}

wineboot -i > /dev/null 2>&1 || true
profile="$WINEPREFIX/drive_c/users/$USER"
programs="$profile/AppData/Local/Programs/Tessoran"
menu="$profile/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pellucar - Tessoran"

wine "$installer" /S
wineserver -w
for file in tessoran.exe tessoran-cli.exe logo.ico README.txt LICENSES.txt licenses/Qt-LGPL-3.0.txt uninstall.exe; do
    [ -f "$programs/$file" ] || fail "the installer did not install $file into $programs"
done
[ -f "$menu/Pellucar - Tessoran.lnk" ] || fail "no Start-menu entry in $menu"
wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\PellucarTessoran' /v DisplayName \
    > /dev/null || fail "the uninstaller is not listed for the user"
echo "installed into the user's profile, with a Start-menu entry and an uninstaller"

cli_version=$(wine "$programs/tessoran-cli.exe" --version)
[ "$cli_version" = "tessoran-cli $version" ] || fail "the installed tessoran-cli.exe said '$cli_version'"
echo "installed tessoran-cli.exe: $cli_version"
# Wine's desktop takes the X display its session starts with: a new session.
wineserver -w

# The window, drawn by Qt's windows platform plugin on a virtual X display.
display=
for n in $(seq 130 160); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=:$n
        break
    fi
done
[ -n "$display" ] || fail "no free X display"
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
xvfb_pid=$!
export DISPLAY=$display
for _ in $(seq 50); do
    xdpyinfo > /dev/null 2>&1 && break
    sleep 0.1
done
wine "$programs/tessoran.exe" > "$work/tessoran.log" 2>&1 &
app=$!
if ! timeout 60 xdotool search --sync --name '^Pellucar - Tessoran v' > /dev/null; then
    cat "$work/tessoran.log" >&2
    fail "the installed tessoran.exe showed no window within 60 s"
fi
echo "installed tessoran.exe started and showed its window"
wineserver -k
wait "$app" 2>/dev/null || true

wine "$programs/uninstall.exe" /S
wineserver -w
[ ! -e "$programs" ] || fail "the uninstaller left $(ls -A "$programs")"
[ ! -e "$menu" ] || fail "the uninstaller left the Start-menu entry"
if wine reg query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\PellucarTessoran' > /dev/null 2>&1; then
    fail "the uninstaller left its registry entry"
fi
echo "uninstalled: no file, menu entry or registry entry left"
