# shellcheck shell=bash
# What the scripts share. Sourcing this moves to the repository's root.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
mkdir -p build
export JOBS=${JOBS:-$(nproc)}

fail() {
  echo "${0##*/}: $*" >&2
  exit 1
}

# in_turn COMMAND...: runs work that fills all JOBS cores. Stages that run side by side take turns at
# such work, and overlap in the rest.
in_turn() {
  flock --close build/turn.lock "$@"
}

# sample_folder: where the sample files are, by default beside the repository, which for a linked worktree
# is the main checkout. FERROLINK_SAMPLES names another place.
sample_folder() {
  local folder=${FERROLINK_SAMPLES:-../shared/samples}
  if [[ -z ${FERROLINK_SAMPLES:-} && ! -d $folder && -f .git ]]; then
    folder=$(git rev-parse --git-common-dir)/../$folder
  fi
  realpath -m "$folder"
}

# build PRESET [TARGET...]: leaves standard output to the caller.
build() {
  local preset=$1 quiet=()
  shift
  [[ -t 2 ]] || quiet=(--quiet)
  # shellcheck disable=SC2016 # The inner shell expands these.
  in_turn bash -ec '
    [[ -f build/$0/build.ninja ]] || cmake --preset "$0" >/dev/null
    ninja -C "build/$0" -j "$JOBS" "$@"' "$preset" "${quiet[@]}" "$@" >&2
}

# side_by_side COMMAND...: runs the commands at once, shows each one's output without the tests that
# passed, and adds up their closing counts. One that fails without counting a failure counts as one.
side_by_side() {
  local commands=("$@") command pids=() logs=() passed=0 failed=0 skipped=0 status counts i
  mkdir -p build/logs
  for command; do
    logs+=("build/logs/${command//[^a-z0-9]/-}.log")
    echo "Running $command (${logs[-1]})"
    bash -c "$command" >"${logs[-1]}" 2>&1 &
    pids+=($!)
    sleep 0.5 # Turns are then taken in the order given.
  done
  for i in "${!logs[@]}"; do
    status=0
    wait "${pids[i]}" || status=$?
    if ((status == 0)); then
      echo "${commands[i]}: ok"
      sed '/^\[/d; /^$/d; s/^/  | /' "${logs[i]}" | tail -n 40
    else
      echo "${commands[i]}: FAILED"
      sed -E '/^\[( +OK |-+)\]|^$/d; /^\[ RUN /{$!N; /\n\[ +OK /d}; s/^/  | /mg' "${logs[i]}"
    fi
    counts=(0 0 0 0)
    if [[ $(tail -n 1 "${logs[i]}") =~ ^([0-9]+)\ passed,\ ([0-9]+)\ failed(,\ ([0-9]+)\ skipped)?$ ]]; then
      counts=("${BASH_REMATCH[@]:1}")
    fi
    passed=$((passed + counts[0]))
    failed=$((failed + (counts[1] ? counts[1] : status != 0)))
    skipped=$((skipped + counts[3]))
  done
  conclude "$passed" "$failed" "$skipped"
}

# conclude PASSED FAILED SKIPPED: prints the closing counts, and fails if anything did.
conclude() {
  local line="$1 passed, $2 failed"
  (($3 == 0)) || line+=", $3 skipped"
  echo "$line"
  (($2 == 0))
}
