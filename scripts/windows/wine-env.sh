# shellcheck shell=bash
# Sourced by the Windows scripts: a Wine prefix for running the Windows programs with the Chinese
# ANSI code page (936) and a CJK font. Usage: . wine-env.sh <prefix folder>
# Sets wine, wineserver, WINEPREFIX, WINEDEBUG, LC_ALL and LANG, and an EXIT trap that ends every
# Wine program of the prefix when the script exits (a script with an EXIT trap of its own calls
# end_wine in it).

# Wine takes its ANSI code page from the Unix locale, which must exist (scripts/deps.sh makes
# zh_CN.UTF-8); a UTF-8 one also lets it store file names outside ASCII.
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
export WINEPREFIX=$1 WINEDEBUG=-all LC_ALL=zh_CN.UTF-8 LANG=zh_CN.UTF-8

# However the script ends (a failed step under set -e, Ctrl+C, a signal), no Wine program it
# started is left running. Ending them means ending every program of the prefix, so a script
# another one runs with the same prefix leaves that to its caller (QUORVEL_WINE_OWNER names the
# script that ends them and its prefix): it would end the caller's programs too.
case ${QUORVEL_WINE_OWNER:-} in
  *:"$WINEPREFIX") ;;
  *) export QUORVEL_WINE_OWNER="$$:$WINEPREFIX" ;;
esac
end_wine() {
  [ "$QUORVEL_WINE_OWNER" != "$$:$WINEPREFIX" ] || timeout 60 "$wineserver" -k >/dev/null 2>&1 || true
}
trap end_wine EXIT
# Ctrl+C ends the script even when the program it waits for lives on (a Wine program may take the
# signal as a console event): bash would go on with the next step after it.
trap 'exit 130' INT

if [ ! -f "$WINEPREFIX/quorvel-fonts.reg" ]; then
  timeout 120 "$wine" wineboot -i >/dev/null 2>&1
  # Wine ships no CJK font: put WenQuanYi Micro Hei into the prefix and let it stand in for the
  # fonts of menus and dialogs.
  ln -sf /usr/share/fonts/truetype/wqy/wqy-microhei.ttc "$WINEPREFIX/drive_c/windows/Fonts/wqy-microhei.ttc"
  {
    printf 'REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
    for face in "MS Shell Dlg" "MS Shell Dlg 2" Tahoma "Segoe UI" SimSun "Microsoft YaHei" "MS Sans Serif"; do
      printf '"%s"="WenQuanYi Micro Hei"\r\n' "$face"
    done
  } >"$WINEPREFIX/quorvel-fonts.reg"
  timeout 120 "$wine" regedit /S "Z:${WINEPREFIX//\//\\}\\quorvel-fonts.reg" >/dev/null 2>&1
  timeout 120 "$wineserver" -w
fi


# Points the prefix's TEMP and TMP at the Unix folder $1. The first Wine program in a fresh copy
# of a prefix starts its wineserver and may still be updating the prefix: a reg add that fails is
# tried again, and a last failure says why instead of ending the script without a word.
wine_temp() {
  local name tries log
  log=$(mktemp)
  for name in TEMP TMP; do
    tries=0
    until timeout 120 "$wine" reg add 'HKCU\Environment' /v $name /t REG_SZ /d "Z:${1//\//\\}" /f >"$log" 2>&1; do
      if [ $((tries += 1)) -ge 3 ]; then
        echo "FAILED: setting $name in the Wine prefix $WINEPREFIX (three tries):" >&2
        cat "$log" >&2
        rm -f "$log"
        return 1
      fi
      sleep 2
    done
  done
  rm -f "$log"
}
