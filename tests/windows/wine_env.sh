# Sourced by the Windows tests: the environment wine runs vorel.exe in.
#   a prefix of its own in the cache (made once, quietly), no prompts for
#   Mono or Gecko, no debug output, and the Chinese locale: wine's ANSI code
#   page is then 936, so vorel.exe gets its arguments, and Vorel.dll its
#   paths, as GBK bytes, while the Linux side of the file names stays UTF-8.
export WINEPREFIX="${WINEPREFIX:-${VOREL_CACHE:-$HOME/.cache/vorel}/wine}"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export LC_ALL=zh_CN.UTF-8
if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  echo "the Windows tests need the zh_CN.UTF-8 locale: bash scripts/setup-windows.sh" >&2
  exit 1
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

# The path as Windows programs write it: the Z: drive, backslashes.
windows_path() { printf 'Z:%s' "$1" | tr / '\\'; }
