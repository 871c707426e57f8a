#!/usr/bin/env bash
# Installs what the Windows tests need, once: wine for 32-bit programs, the
# Chinese UTF-8 locale wine takes code page 936 from, and Python for the
# target-file comparisons.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh wine wine32:i386 locales python3

if ! locale -a 2>/dev/null | grep -qi '^zh_CN\.utf-\?8$'; then
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  echo "generating the zh_CN.UTF-8 locale"
  "${sudo_cmd[@]}" localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
fi
