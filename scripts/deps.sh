#!/usr/bin/env bash
# Installs what building, running and testing the editor need, on Debian or Ubuntu.
# Usage: scripts/deps.sh [extra Debian packages...]
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libwxgtk3.2-dev libwxgtk-webview3.2-dev libgtk-3-dev libfontconfig-dev libuchardet-dev wx3.2-i18n locales
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool imagemagick x11-utils openbox fonts-wqy-microhei
  dpkg-dev file lintian desktop-file-utils appstream
  "$@"
)

sudo=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then sudo="sudo"; fi

# The Chinese UTF-8 locale the tests of the toolkit's Chinese texts and the Windows runs use:
# Debian's locales package generates only the locales configured, none by default.
chinese_locale() {
  locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8' && return 0
  command -v localedef >/dev/null 2>&1 || return 0
  $sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8
}

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  chinese_locale
  exit 0
fi

if ! command -v apt-get >/dev/null 2>&1; then
  echo "This system has no apt-get. Install these packages (or your system's equivalents) and run again:" >&2
  printf '  %s\n' "${missing[@]}" >&2
  exit 1
fi
if [ "$(id -u)" -ne 0 ] && [ -z "$sudo" ]; then
  echo "Run as root or install sudo to install: ${missing[*]}" >&2
  exit 1
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# Another install running at the same time (the test run installs beside its stages) is waited
# for, up to 15 minutes, instead of failing on its lock (apt-update.sh waits for the lists' lock).
apt_get() { $sudo apt-get -o DPkg::Lock::Timeout=900 "$@"; }
apt_get install -y --no-install-recommends "${missing[@]}" ||
  { "$(dirname "$0")/apt-update.sh" && apt_get install -y --no-install-recommends "${missing[@]}"; }
chinese_locale
