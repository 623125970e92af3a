#!/usr/bin/env bash
# Runs apt-get update (as root, or through sudo), waiting up to 15 minutes for another apt-get that
# holds the package lists' lock: the test run installs packages beside its stages. apt-get's own
# wait (DPkg::Lock::Timeout) covers only dpkg's lock, not the lists' one update takes, so an update
# that finds the lists locked is tried again until the limit.
# Usage: scripts/apt-update.sh   (quiet: apt-get's errors go to standard error; QUORVEL_APT_LOCK_WAIT
# sets the limit in seconds)
set -euo pipefail
limit=${QUORVEL_APT_LOCK_WAIT:-900}

sudo=""
if [ "$(id -u)" -ne 0 ] && command -v sudo >/dev/null 2>&1; then sudo="sudo"; fi

deadline=$(($(date +%s) + limit))
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
while :; do
  # Each try has a limit of its own too: a mirror that stops answering must not stall the run.
  status=0
  $sudo env LC_ALL=C timeout 900 apt-get -qq update 2>"$errors" || status=$?
  [ "$status" -ne 0 ] || exit 0
  locked=0
  grep -q '^E: Could not get lock .*/lists/lock' "$errors" && locked=1
  if [ "$locked" -eq 1 ] && [ "$(date +%s)" -lt "$deadline" ]; then
    sleep 5
    continue
  fi
  cat "$errors" >&2
  [ "$locked" -eq 0 ] || echo "apt-get update: the package lists stayed locked for $limit s" >&2
  exit "$status"
done
