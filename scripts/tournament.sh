#!/usr/bin/env bash
# The computer's strength, shown: plays matches headless at --speed max, each level of the
# computer against each other level, an idle player and the scripted players (circle: flies in
# circles; charger: charges to the limit, so that its shell leaves by itself, and again; turner:
# turns at the other ship, fires and bursts over it, without leading or minding its own blast),
# half of them in each seat, a seed of their own each. A spectator's report (--match-report)
# reads each winner from the title's counters after the match; a match that has not ended after
# --until copies is counted as unfinished. Prints the README's table.
#
#   scripts/tournament.sh [MATCHES_PER_PAIRING] [BUILD_FOLDER]
set -euo pipefail
cd "$(dirname "$0")/.."
per=${1:-20}
build=${2:-build/release}
bound='#60000'  # copies: about 14 minutes of play at 70 a second
if [ "$build" = build/release ]; then
  scripts/build.sh release >/dev/null
fi
run=$(realpath "$build/run")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0 down Space\n100 up Space\n' > "$work/space.keys"

pairings=()
for level in easy normal hard; do
  for other in easy normal hard idle circle charger turner; do
    [ "$level" = "$other" ] && continue
    case "$level:$other" in normal:easy | hard:easy | hard:normal) continue ;; esac
    pairings+=("$level:$other")
  done
done

# One line a match: pairing, seat of the first level, seed; the report's line after it.
jobs="$work/jobs"
: > "$jobs"
seed=0
for pairing in "${pairings[@]}"; do
  for ((n = 0; n < per; n++)); do
    seed=$((seed + 1))
    echo "$pairing $((n % 2 + 1)) $seed" >> "$jobs"
  done
done

play() {
  local pairing=$1 seat=$2 seed=$3 a b
  a=${pairing%%:*} b=${pairing##*:}
  local one=$a two=$b
  if [ "$seat" = 2 ]; then one=$b two=$a; fi
  local report="$work/report-$seed"
  (cd "$run" && ./zorvane --headless --speed max --input "$work/space.keys" --until "$bound" \
     --computer "1:$one" --computer "2:$two" --computer-seed "$seed" --match-report "$report" 2>/dev/null) || true
  echo "$pairing $seat $seed $(head -n 1 "$report" 2>/dev/null || echo none)"
}
export -f play
export work run bound
xargs -P "$(nproc)" -L 1 bash -c 'play "$@"' _ < "$jobs" > "$work/results"

echo "Matches: $(wc -l < "$work/results"), $per a pairing, bound $bound copies."
echo
echo "| level | against | matches | level won | other won | neither | unfinished | mean length (copies) | level lost to its own blast | other lost to its own blast |"
echo "|---|---|---|---|---|---|---|---|---|---|"
# Each line: PAIRING SEAT SEED winner W copies N own-blast A B
awk '
  function rate(k, n,   p, e) { if (n == 0) return "-"; p = k / n; e = 1.96 * sqrt(p * (1 - p) / n);
                                  return sprintf("%.0f%% ± %.0f", 100 * p, 100 * e) }
  {
    pair = $1; seat = $2; w = $5; len = $7; own1 = $9; own2 = $10
    if (!(pair in n)) order[++pairs] = pair
    n[pair]++
    if ($4 != "winner") { unf[pair]++; next }
    if (w == "-") { unf[pair]++; next }
    mine = (w == seat) ; theirs = (w != 0 && w != seat)
    won[pair] += mine; lost[pair] += theirs; if (w == 0) none[pair]++
    sum[pair] += len; ended[pair]++
    my_own = (seat == 1 ? own1 : own2); their_own = (seat == 1 ? own2 : own1)
    self[pair] += my_own; other_self[pair] += their_own
  }
  END {
    for (i = 1; i <= pairs; i++) {
      p = order[i]; split(p, ab, ":")
      printf "| %s | %s | %d | %s | %s | %d | %d | %s | %d | %d |\n", ab[1], ab[2], n[p], rate(won[p], n[p]), rate(lost[p], n[p]),
             none[p], unf[p], ended[p] ? sprintf("%.0f", sum[p] / ended[p]) : "-", self[p], other_self[p]
    }
  }' "$work/results"
