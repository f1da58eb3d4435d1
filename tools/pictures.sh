#!/usr/bin/env bash
# Takes the README's pictures: each script in tools/pictures/ plays its
# mission (or the menu) to a telling moment and snapshots it into docs/;
# where ImageMagick is installed, each picture is then kept to 256 colours,
# a third of its size.
#
#   tools/pictures.sh [UNDERWORLD]      (make pictures)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bin=$(realpath "${1:-$root/build/default/underworld}")
mkdir -p "$root/docs"
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! (cd "$root/docs" && "$bin" run "$root"/tools/pictures/*.scn >"$log" 2>&1); then
  grep -E '\.scn:[0-9]+: ' "$log" || tail -n 20 "$log"
  echo "pictures: a script did not reach its picture" >&2
  exit 1
fi
# The pictures the scripts took, and none of the others in docs/.
mapfile -t taken < <(sed -n 's/^snapshot \([^ ]*\.png\).*/\1/p' "$root"/tools/pictures/*.scn)
if command -v convert >/dev/null 2>&1; then
  for f in "${taken[@]}"; do convert "$root/docs/$f" -strip -colors 256 "PNG8:$root/docs/$f"; done
fi
(cd "$root/docs" && du -ch "${taken[@]}" | tail -n 1)
