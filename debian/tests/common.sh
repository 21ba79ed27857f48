# Shared by the tests of the installed program: one case of expect.cpp, run and compared byte
# for byte. The suite sets INC_VETT to the program that it has just built, INC_VETT_RUNNER to
# the emulator of a cross build, and INC_VETT_EXPECT to expect.cpp built; here it is built with
# the C++ compiler.
set -eu
INC_VETT=${INC_VETT:-/usr/bin/inc_vett}
INC_VETT_RUNNER=${INC_VETT_RUNNER:-}
here=$(dirname "$0")
work=$(mktemp -d "${AUTOPKGTEST_TMP:-${TMPDIR:-/tmp}}/inc-vett.XXXXXX")
trap 'rm -rf "$work"' EXIT
# expect.cpp, built by the suite for the target (and run through the emulator too), or here.
expect=${INC_VETT_EXPECT:-} expect_runner=$INC_VETT_RUNNER
if [ -z "$expect" ]; then
  expect=$work/expect expect_runner=
  c++ -std=c++20 -O1 -o "$expect" "$here/expect.cpp"
fi

# check CASE: runs the program on the case's input; its exit status and the bytes of its
# standard output and error must be the case's.
check() {
  for part in in status out err; do
    $expect_runner "$expect" "$1" "$part" >"$work/want-$part"
  done
  status=0
  $INC_VETT_RUNNER "$INC_VETT" <"$work/want-in" >"$work/out" 2>"$work/err" || status=$?
  echo "$status" | cmp - "$work/want-status" || { echo "exit status $status, wanted $(cat "$work/want-status")"; exit 1; }
  cmp "$work/want-out" "$work/out"
  cmp "$work/want-err" "$work/err"
}
