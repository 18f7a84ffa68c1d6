#!/bin/sh
# Runs a GoogleTest program (the rest of the command line) and fails it when
# it ended before GoogleTest had finished: a test that calls exit(0) halfway
# would otherwise pass with all the tests behind it unrun. GoogleTest makes
# the file at its start and removes it once all tests have run.
exit_file=$(mktemp "${TMPDIR:-/tmp}/qlt-premature-exit.XXXXXX") || exit 2
rm -f "$exit_file"
TEST_PREMATURE_EXIT_FILE=$exit_file "$@"
status=$?
if [ -e "$exit_file" ]; then
  rm -f "$exit_file"
  echo "The test program ended before its tests had finished (exit status $status)" >&2
  [ "$status" -ne 0 ] || status=1
fi
exit "$status"
