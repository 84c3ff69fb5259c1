#!/usr/bin/env bash
# The C interface's exports against its header: the shared library (nm) or
# the DLL (its export table, by MinGW's objdump) gives out exactly the
# functions the header declares, and the C tests take every one of them
# from the DLL. The DLL needs no DLL but the system's (the MinGW runtime is
# linked in).
#
#   capi_abi.sh HEADER TEST_SOURCE LIBRARY
set -uo pipefail
header=$1 test_source=$2 library=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failed=0
fail() {
  echo "capi_abi: FAILED: $*"
  failed=1
}

# "YFV_API <type> yfv_name(" wherever the declaration's lines break.
tr '\n' ' ' <"$header" | grep -oE 'YFV_API[^;(]*\(' | grep -oE 'yfv_[a-z0-9_]+ *\($' |
  tr -d ' (' | sort >"$work/declared"
[ -s "$work/declared" ] || fail "no function found in $header"

case "$library" in
  *.dll)
    x86_64-w64-mingw32-objdump -p "$library" >"$work/dump" || fail "objdump cannot read $library"
    sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/{/Table/!p}' "$work/dump" |
      grep -oE '\] +[A-Za-z_][A-Za-z0-9_@]*$' | awk '{print $2}' | sort >"$work/exported"
    grep -oE 'DLL Name: .*' "$work/dump" | awk '{print $3}' >"$work/imports"
    if grep -iE '^lib|^libstdc|^libgcc|winpthread' "$work/imports" >"$work/runtime"; then
      fail "the DLL needs the MinGW runtime beside it: $(tr '\n' ' ' <"$work/runtime")"
    fi
    ;;
  *)
    nm -D --defined-only "$library" | awk 'NF == 3 {print $3}' | sort >"$work/exported"
    ;;
esac

if ! diff "$work/declared" "$work/exported" >"$work/difference"; then
  echo "declared in the header (<) and exported (>) differ:"
  cat "$work/difference"
  fail "the exports are not the header's functions"
fi
grep -oE '^ *X\(yfv_[a-z0-9_]+\)' "$test_source" | grep -oE 'yfv_[a-z0-9_]+' | sort >"$work/tested"
if ! diff "$work/declared" "$work/tested" >"$work/untested"; then
  echo "declared in the header (<) and taken by the C tests (>) differ:"
  cat "$work/untested"
  fail "the C tests do not take every function of the header"
fi
[ "$failed" = 0 ] && echo "capi_abi: $(wc -l <"$work/exported") functions, as the header declares"
exit "$failed"
