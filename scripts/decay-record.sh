#!/usr/bin/env bash
# Writes a synthetic decay record "diseal5b.DAT", the test record that ls_svd
# reads, into the given folder (default: the current one).
#
#   scripts/decay-record.sh [folder]
#
# One sample a line: the time in ms, then six signals in p.u., separated by
# blanks. 500 samples, every 2 ms from 2 to 1000 ms. Signal c (1 to 6) is c/3
# times the two-component decay 5 exp(-t/50) + 2.5 exp(-t/10), so signal 3
# holds 7.5 p.u. of porosity, at T2 = 10 and 50 ms.
set -euo pipefail
folder=${1:-.}
mkdir -p "$folder"
awk 'BEGIN {
  for (i = 1; i <= 500; ++i) {
    t = 2 * i
    decay = 5 * exp(-t / 50) + 2.5 * exp(-t / 10)
    line = sprintf("%g", t)
    for (c = 1; c <= 6; ++c) line = line sprintf(" %.8e", c / 3 * decay)
    print line
  }
}' >"$folder/diseal5b.DAT"
echo "wrote $folder/diseal5b.DAT"
