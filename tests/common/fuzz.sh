# Sourced by the fuzz drivers: the kept inputs among the seeds, and how long the target runs.
#
# In the tests a target runs a fixed number of executions (FUZZ_RUNS, or the driver's
# own count) from a fixed random seed (FUZZ_SEED, default 1) over seeds that are the same
# on every run, so the test fails only when the code changes. FUZZ_SECONDS (bench/fuzz.sh)
# runs it that long instead, from a new random seed each time.

# keep_regressions FOLDER CORPUS: every file under FOLDER (an input that once made the
# target fail) joins the seeds, whatever its name or sub-folder.
keep_regressions() {
  local folder=$1 corpus=$2 n=0 file
  [ -d "$folder" ] || return 0
  while IFS= read -r -d '' file; do
    cp "$file" "$corpus/regression-$n-$(basename "$file")"
    n=$((n + 1))
  done < <(find "$folder" -type f -print0 | sort -z)
  echo "fuzz: $n kept inputs from $folder"
}

# run_fuzzer FUZZER DEFAULT_RUNS WORK libFuzzer options...: runs the target over WORK/corpus,
# leaving what it finds in WORK/artifacts/.
run_fuzzer() {
  local fuzzer=$1 runs=${FUZZ_RUNS:-$2} work=$3 length fixed=()
  shift 3
  [ -n "$(ls -A "$work/corpus")" ] || { echo "no seeds in $work/corpus" >&2; return 1; }
  if [ -n "${FUZZ_SECONDS:-}" ]; then
    length=(-max_total_time="$FUZZ_SECONDS" -seed="${FUZZ_SEED:-0}")
  else
    # -reload=0: the corpus is not read again on a clock. Without address randomisation:
    # the values the target compares (pointers among them) guide the mutations.
    length=(-runs="$runs" -seed="${FUZZ_SEED:-1}" -reload=0)
    fixed=(setarch "$(uname -m)" -R)
  fi
  exec "${fixed[@]}" "$fuzzer" "${length[@]}" "$@" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$work/artifacts/" "$work/corpus"
}
