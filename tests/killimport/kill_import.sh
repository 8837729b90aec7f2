#!/usr/bin/env bash
# Kills a large import (SIGKILL) at random moments of its one transaction and
# checks after every kill that nothing of it is left: the rows of Customer,
# Problem, SystemInfo, CustomerContact, Job and Device are exactly the seeded
# ones, and the engine's full validation (gfix, bounded) finds no errors. Page
# warnings (pages a killed engine had allocated but not yet used; they add up
# from kill to kill) are counted apart, as kill_save does. Then one import is
# left to finish: the counts are the seeded ones plus the whole file. A kill
# that comes after the commit finds the whole file, and the seeded file is put
# back for the next one.
#   kill_import.sh [kills] [driver]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/bounded.sh"

kills="${1:-20}"
driver="${2:-$(dirname "$0")/../../build/tests/killimport/kill_import_driver}"

work="$(mktemp -d "${TMPDIR:-/tmp}/velmora-killimport-XXXXXX")"
trap 'rm -rf "$work"' EXIT
own_lock_folder "$work"
data="$work/kill.fdb"

if ! bounded 120 "seeding the data file" "$driver" "$work" seed > "$work/seed.log" 2>&1; then
  echo "the driver could not seed:"; cat "$work/seed.log"; exit 1
fi
# "adds Customer 8000 Problem 20000 ...": what the whole import adds.
read -r -a adds <<< "$(sed -n 's/^adds //p' "$work/seed.log")"
tables=(Customer Problem SystemInfo CustomerContact Job Device)

counts() {
  local table line=""
  for table in "${tables[@]}"; do line+="${line:+ || ' ' || }(SELECT COUNT(*) FROM $table)"; done
  isql -q "${fixed_login[@]}" "$data" <<< "SELECT 'counts ' || $line FROM RDB\$DATABASE;" 2>&1 |
    sed -n 's/^counts //p' | tr -s ' ' | sed 's/ $//'
}

seeded="$(counts)"
expected=""
read -r -a seed_values <<< "$seeded"
for ((t = 0; t < ${#tables[@]}; ++t)); do
  if [ "${adds[2 * t]:-}" != "${tables[t]}" ]; then
    echo "the seed step did not say what the import adds:"; cat "$work/seed.log"; exit 1
  fi
  expected+="${expected:+ }$((seed_values[t] + adds[2 * t + 1]))"
done
echo "seeded (${tables[*]}): $seeded; after the whole import: $expected"
# Once the import is whole, the next kill would find its rows: the seeded file comes back.
cp "$data" "$work/seeded.fdb"

# Waits until the driver's log has a line that begins with $1; false when it ended first.
await() {
  for ((w = 0; w < 12000; ++w)); do
    grep -q "^$1" "$work/run.log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || { grep -q "^$1" "$work/run.log"; return; }
    sleep 0.01
  done
  echo "HUNG: the driver printed no \"$1\" within 120 s: $(tail -n 3 "$work/run.log" | tr '\n' ' ')"
  kill -KILL "$pid" 2>/dev/null
  exit 1
}

inside=0
whole=0
damaged=0
warned=0
wrong=0
# validate WHEN: the engine's full validation; errors count as damage, page warnings apart.
validate() {
  local check
  check="$(bounded 300 "gfix -v -full of the data file after $1" gfix -v -full "${fixed_login[@]}" "$data" 2>&1)"
  if grep -qi "errors[[:space:]]*:" <<< "$check" || { [ -n "$check" ] && ! grep -qi "warnings" <<< "$check"; }; then
    damaged=$((damaged + 1))
    echo "$1: gfix reports: $check"
  elif [ -n "$check" ]; then
    warned=$((warned + 1))
    echo "$1: gfix warns: $(tr -s '\t\n' ' ' <<< "$check")"
  fi
}

for ((i = 1; i <= kills; ++i)); do
  "$driver" "$work" > "$work/run.log" 2>&1 &
  pid=$!
  await importing || { echo "kill $i: the driver ended before importing: $(tr '\n' ' ' < "$work/run.log")"; exit 1; }
  # A random row of the 20,000 to reach, then a random part of the next rows' time.
  await "rows $((RANDOM % 80 * 250))$" || true
  sleep "0.$(printf '%03d' $((RANDOM % 300)))"
  kill -KILL "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  status=$?
  last="$(tail -n 1 "$work/run.log")"
  if grep -q "^committed" "$work/run.log"; then
    whole=$((whole + 1))
    want="$expected"
  elif [ "$status" = 137 ]; then
    inside=$((inside + 1))
    want="$seeded"
  else
    echo "kill $i: the driver ended by itself (exit $status): $(tr '\n' ' ' < "$work/run.log")"; exit 1
  fi

  validate "kill $i"
  found="$(counts)"
  if [ "$found" != "$want" ]; then
    wrong=$((wrong + 1))
    echo "kill $i (after \"$last\"): counts are ${found:-unreadable}, not $want"
  fi
  if [ "$want" = "$expected" ]; then cp "$work/seeded.fdb" "$data"; fi
done

if ! bounded 180 "the import left to finish" "$driver" "$work" > "$work/run.log" 2>&1; then
  echo "the last import did not finish:"; cat "$work/run.log"; exit 1
fi
found="$(counts)"
validate "the finished import"
echo "kills: $kills (inside the import: $inside, after its commit: $whole)"
echo "wrong counts after a kill: $wrong, damaged files (gfix -v -full errors): $damaged, page warnings only: $warned"
echo "after the finished import: ${found:-unreadable} (expected $expected)"
[ "$wrong" = 0 ] && [ "$damaged" = 0 ] && [ "$inside" -gt 0 ] && [ "$found" = "$expected" ]
