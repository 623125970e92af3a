# shellcheck shell=bash
# Sourced by the scripts that check Windows programs and plug-ins built here, and those that run
# them under Wine: what a PE file exports and how, and the Chinese locale Wine's code page needs.

# The names in a library's export table, sorted, on one line.
pe_exports() {
  "${objdump:-i686-w64-mingw32-objdump}" -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p' |
    awk 'NR > 1 && NF { print $NF }' | sort | tr '\n' ' ' | sed 's/ $//'
}

# The stdcall-decorated names the compiler gave the contract's functions (kept in the symbol
# table), sorted, on one line.
pe_stdcall_names() {
  "${objdump:-i686-w64-mingw32-objdump}" -t "$1" | grep -oE '_GetPlugIn[A-Za-z]+@[0-9]+' | sort -u | tr '\n' ' ' |
    sed 's/ $//'
}

# What a 32-bit plug-in must export, and from which stdcall functions.
pe_contract_exports="GetPlugInDescription GetPlugInHTML GetPlugInName"
pe_contract_stdcall="_GetPlugInDescription@4 _GetPlugInHTML@24 _GetPlugInName@4"

# Wine takes its ANSI code page from the Unix locale, which must exist for that; a UTF-8 one also
# lets it store file names outside ASCII. Makes zh_CN.UTF-8 when it is missing.
ensure_chinese_locale() {
  locale -a 2>/dev/null | grep -qix 'zh_CN\.utf-\?8' && return 0
  if [ "$(id -u)" -ne 0 ]; then sudo localedef -i zh_CN -f UTF-8 zh_CN.UTF-8; else localedef -i zh_CN -f UTF-8 zh_CN.UTF-8; fi
}
