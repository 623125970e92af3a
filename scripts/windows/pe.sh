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
