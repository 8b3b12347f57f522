#!/usr/bin/env bash
# The computer's strength, shown: plays matches headless at --speed max, each level of the
# computer against each other level, an idle player, the scripted players (circle: flies in
# circles; charger: charges to the limit, so that its shell leaves by itself, and again; turner:
# turns at the other ship, fires and bursts over it, without leading or minding its own blast)
# and two newcomers of ours (random: turns, charges and fires at random, never bursting a shell
# on purpose; masher: mashes every key), and each level against itself; half of the matches
# with each level in each seat, a seed of their own each. A spectator's report (--match-report)
# reads each winner from the title's counters after the match; a match that has not ended after
# --until copies is counted as unfinished. Prints the README's table.
#
#   scripts/tournament.sh [MATCHES_PER_PAIRING] [BUILD_FOLDER] [PROCESSES]
set -euo pipefail
cd "$(dirname "$0")/.."
per=${1:-20}
build=${2:-build/release}
processes=${3:-8}
bound='#30000'  # copies: about seven minutes of play at 70 a second
if [ "$build" = build/release ]; then
  scripts/build.sh release >/dev/null
fi
run=$(realpath "$build/run")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '0 down Space\n100 up Space\n' > "$work/space.keys"

levels=(beginner easy normal hard)
pairings=()
for ((i = 0; i < ${#levels[@]}; i++)); do
  level=${levels[i]}
  # Each level against itself and the stronger ones, then against the scripts.
  for ((j = i; j < ${#levels[@]}; j++)); do pairings+=("$level:${levels[j]}"); done
  for other in idle circle charger turner random masher; do pairings+=("$level:$other"); done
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
xargs -P "$processes" -L 1 bash -c 'play "$@"' _ < "$jobs" > "$work/results"

echo "Matches: $(wc -l < "$work/results"), $per a pairing, bound $bound copies."
echo
echo "| level | against | matches | level won | other won | neither | unfinished | median length (copies) | other hurt the level | level lost to its own blast | other lost to its own blast |"
echo "|---|---|---|---|---|---|---|---|---|---|---|"
# Each line: PAIRING SEAT SEED winner W copies N own-blast A B hurt-by-other C D
sort -k1,1 -s "$work/results" | awk -v order="${pairings[*]}" '
  function rate(k, n,   p, e) { if (n == 0) return "-"; p = k / n; e = 1.96 * sqrt(p * (1 - p) / n);
                                  return sprintf("%.0f%% ± %.0f", 100 * p, 100 * e) }
  function median(p,   k, i, j, t, m) {
    m = ended[p]; if (m == 0) return "-"
    for (i = 1; i <= m; i++) a[i] = lens[p, i]
    for (i = 2; i <= m; i++) { t = a[i]; for (j = i - 1; j >= 1 && a[j] > t; j--) a[j + 1] = a[j]; a[j + 1] = t }
    return m % 2 ? a[(m + 1) / 2] : int((a[m / 2] + a[m / 2 + 1]) / 2)
  }
  {
    pair = $1; seat = $2; w = $5; len = $7; own1 = $9; own2 = $10; hurt1 = $12; hurt2 = $13
    n[pair]++
    if ($4 != "winner" || w == "-") { unf[pair]++; next }
    mine = (w == seat) ; theirs = (w != 0 && w != seat)
    won[pair] += mine; lost[pair] += theirs; if (w == 0) none[pair]++
    lens[pair, ++ended[pair]] = len
    my_own = (seat == 1 ? own1 : own2); their_own = (seat == 1 ? own2 : own1)
    self[pair] += my_own; other_self[pair] += their_own
    hurt[pair] += (seat == 1 ? hurt1 : hurt2)
  }
  END {
    pairs = split(order, ordered, " ")
    for (i = 1; i <= pairs; i++) {
      p = ordered[i]; split(p, ab, ":")
      printf "| %s | %s | %d | %s | %s | %d | %d | %s | %s | %d | %d |\n", ab[1], ab[2], n[p], rate(won[p], n[p]),
             rate(lost[p], n[p]), none[p], unf[p], median(p), rate(hurt[p], ended[p]), self[p], other_self[p]
    }
  }'
