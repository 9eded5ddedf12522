# Shared by the scripts in this folder. Everything here writes to standard error only.

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

build_packages=(g++ cmake ninja-build nlohmann-json3-dev libcli11-dev libsimpleini-dev)
test_packages=(libgtest-dev libgmock-dev sg3-utils hdparm)

# Installs those of the given Debian packages that are missing.
need_packages() {
    local package missing=() as_root=()
    for package in "$@"; do
        [[ $(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null) == installed ]] ||
            missing+=("$package")
    done
    ((${#missing[@]})) || return 0
    ((EUID == 0)) || as_root=(sudo)
    echo "Installing ${missing[*]}"
    "${as_root[@]}" apt-get update -qq
    "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive \
        apt-get install -y -qq --no-install-recommends "${missing[@]}"
} >&2

# Configures and builds one preset of CMakePresets.json in build/<preset>.
build_preset() {
    [[ -f $root/build/$1/build.ninja ]] || cmake -S "$root" --preset "$1"
    cmake --build "$root/build/$1"
} >&2
