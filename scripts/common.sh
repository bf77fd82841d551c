# Shared by start.sh and test.sh: installs what is missing, configures and builds.
# Sourced, not run.

TESSORAN_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
TESSORAN_BUILD="${TESSORAN_BUILD:-$TESSORAN_ROOT/build}"

# Debian 12 packages the build and the tests need (the shells and groff run
# the generated completions and man pages).
TESSORAN_PACKAGES=(g++ cmake ninja-build qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libgl-dev
                   ccache bash zsh fish groff-base ${TESSORAN_EXTRA_PACKAGES:-})

tessoran_install_missing() {
    local missing=()
    local pkg
    for pkg in "${TESSORAN_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    if [ "$(id -u)" -eq 0 ]; then
        echo "Installing: ${missing[*]}"
        export DEBIAN_FRONTEND=noninteractive
        apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    else
        echo "Tessoran needs these Debian packages. Install them with:" >&2
        echo "  sudo apt-get install -y ${missing[*]}" >&2
        return 1
    fi
}

tessoran_build() {
    local type="${1:-RelWithDebInfo}"
    shift || true
    if [ ! -f "$TESSORAN_BUILD/build.ninja" ]; then
        cmake -S "$TESSORAN_ROOT" -B "$TESSORAN_BUILD" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@" || return 1
    fi
    cmake --build "$TESSORAN_BUILD"
}
