# Sourced by the scripts that build: sets `jobs`, the build's parallel jobs,
# to JOBS (a whole number from 1 to 9999), or to the number of cores when
# JOBS is unset or empty. Any other JOBS ends the script with a message and
# exit code 2, before anything is built.
if [ -z "${JOBS:-}" ]; then
  jobs=$(nproc)
elif [[ $JOBS =~ ^[0-9]{1,4}$ ]] && [ $((10#$JOBS)) -ge 1 ]; then
  jobs=$((10#$JOBS))
else
  echo "JOBS must be a whole number from 1 to 9999 (the build's parallel jobs), not '$JOBS'" >&2
  exit 2
fi
