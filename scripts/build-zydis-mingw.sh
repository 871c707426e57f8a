#!/usr/bin/env bash
# Builds Zydis's encoder and decoder for 32-bit Windows once, from Debian's
# source package, into a cache folder outside the repository:
#   ${VOREL_CACHE:-$HOME/.cache/vorel}/zydis-mingw/{include,lib/libZydis.a}
# The formatter is left out (the Windows host does not print instructions).
# Prints the folder; does nothing more when the library is already there.
set -euo pipefail

cache="${VOREL_CACHE:-$HOME/.cache/vorel}"
prefix="$cache/zydis-mingw"
if [ -f "$prefix/lib/libZydis.a" ] && [ -f "$prefix/include/Zydis/Zydis.h" ]; then
  echo "$prefix"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)

# Zycore's headers come from Debian's libzycore-dev (installed with libzydis-dev).
[ -d /usr/include/Zycore ] || { echo "missing /usr/include/Zycore (libzycore-dev)" >&2; exit 1; }

# apt-get source needs a deb-src entry for bookworm main.
if ! grep -rqs "^Types:.*deb-src\|^deb-src " /etc/apt/sources.list /etc/apt/sources.list.d/; then
  echo "adding a deb-src entry for bookworm main" >&2
  printf 'Types: deb-src\nURIs: http://deb.debian.org/debian\nSuites: bookworm\nComponents: main\nSigned-By: /usr/share/keyrings/debian-archive-keyring.gpg\n' |
    "${sudo_cmd[@]}" tee /etc/apt/sources.list.d/vorel-deb-src.sources >/dev/null
  "${sudo_cmd[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
fi

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 777 "$work"  # apt's download user writes the package files there
(cd "$work" && apt-get source --download-only -qq zydis >/dev/null)
tarball="$(ls "$work"/zydis_*.orig.tar.gz | head -1)"
mkdir -p "$work/src"
tar -xzf "$tarball" -C "$work/src" --strip-components=1

# Only the tarball's own headers and a copy of Zycore's: /usr/include itself
# must not be on MinGW's include path.
mkdir -p "$work/zycore"
cp -r /usr/include/Zycore "$work/zycore/"

objects=()
for source in "$work"/src/src/*.c; do
  case "$(basename "$source")" in
    Formatter*.c | Disassembler.c | String.c) continue ;;
  esac
  object="$work/$(basename "$source" .c).o"
  i686-w64-mingw32-gcc -O2 -DZYDIS_STATIC_BUILD -DZYCORE_STATIC_BUILD -DZYDIS_DISABLE_FORMATTER \
    -I"$work/src/include" -I"$work/src/src" -I"$work/zycore" -c "$source" -o "$object"
  objects+=("$object")
done

rm -rf "$prefix.partial"
mkdir -p "$prefix.partial/lib" "$prefix.partial/include"
i686-w64-mingw32-ar rcs "$prefix.partial/lib/libZydis.a" "${objects[@]}"
cp -r "$work/src/include/Zydis" "$work/zycore/Zycore" "$prefix.partial/include/"
rm -rf "$prefix"
mv "$prefix.partial" "$prefix"
echo "$prefix"
