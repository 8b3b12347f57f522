# Sourced by the figures scripts: the keys of a busy match, in which a player charges, fires and
# switches the turbo now and then. busy KEY FIRST_COPY prints a key script: Space to start the
# match, then KEY (the player's charge) and W (a turbo) every 120 copies from FIRST_COPY on.
busy() {
  echo "@6 down Space"; echo "@7 up Space"
  for ((n = $2; n < 50000; n += 120)); do
    printf '#%d down %s\n#%d up %s\n#%d down %s\n#%d up %s\n' $n "$1" $((n + 1)) "$1" $((n + 50)) W $((n + 51)) W
  done
}
