#!/usr/bin/env bash
# Installs what the build needs, once: the i386 multiarch packages and the MinGW cross compiler.
#   scripts/setup.sh              the build's packages
#   scripts/setup.sh PACKAGE...   these packages instead
set -euo pipefail

packages=(cmake g++ g++-multilib libzydis-dev:i386 libunicorn-dev:i386 g++-mingw-w64-i686
          libbenchmark-dev:i386 googletest)
[ $# -gt 0 ] && packages=("$@")

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
echo "installing: ${missing[*]}"
"${sudo_cmd[@]}" dpkg --add-architecture i386
"${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${missing[@]}"
