# shellcheck shell=bash
# Sourced by the test scripts that run work in process groups of their own (scripts/test.sh's
# background jobs, the Windows GUI stage's parts).
# end_group <group>: a group can outlive its leader (a process left behind, or one that handles the
# signal slowly or ignores it). It is asked to end (TERM, on which Xvfb also removes its lock file),
# given 10 s, then killed, so that nothing keeps running or writing once its owner has ended.
end_group() {
  local tries=0
  kill -- "-$1" 2>/dev/null || return 0
  while kill -0 -- "-$1" 2>/dev/null && [ "$tries" -lt 50 ]; do
    sleep 0.2
    tries=$((tries + 1))
  done
  kill -KILL -- "-$1" 2>/dev/null || true
}
