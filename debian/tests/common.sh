# Shared by the tests of the installed program: which program runs, and one run compared byte
# for byte. The suite sets INC_VETT to run the same tests on the program it has just built, and
# INC_VETT_RUNNER to the emulator that a cross build runs it with.
INC_VETT=${INC_VETT:-/usr/bin/inc_vett}
INC_VETT_RUNNER=${INC_VETT_RUNNER:-}
work=$(mktemp -d "${AUTOPKGTEST_TMP:-${TMPDIR:-/tmp}}/inc-vett.XXXXXX")
trap 'rm -rf "$work"' EXIT

# run STATUS ERR: runs the program on this shell's standard input; its exit status must be STATUS
# and its standard error the bytes ERR (printf %b escapes). Its standard output stays in
# $work/out.
run() {
  status=0
  $INC_VETT_RUNNER "$INC_VETT" >"$work/out" 2>"$work/err" || status=$?
  [ "$status" = "$1" ] || { echo "exit status $status, wanted $1"; exit 1; }
  printf '%b' "$2" >"$work/want-err"
  cmp "$work/want-err" "$work/err"
}

# out_is OUT: standard output was the bytes OUT (printf %b escapes).
out_is() {
  printf '%b' "$1" >"$work/want-out"
  cmp "$work/want-out" "$work/out"
}
