#!/usr/bin/env bash
# Includes run one way: a folder includes its own files and those of the
# layers below it, never a layer above it or a peer beside it, in either
# form of include.
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
rank() {
  case "$1" in
    platform) echo 0 ;;
    platform/toolkit | platform/host | platform/memory) echo 1 ;;
    platform/terminal) echo 2 ;;
    core) echo 3 ;;
    slogan | screen | sources) echo 4 ;;
    run | check) echo 5 ;;
    programs) echo 6 ;;
    *) echo "unknown folder $1" >&2; exit 2 ;;
  esac
}
bad=0
while IFS=: read -r file _ included; do
  from=$(dirname "$file")
  to=$(dirname "$(sed -E 's/^#include [<"]([^>"]*)[>"].*/\1/' <<<"$included")")
  [ "$from" = "$to" ] && continue
  if [ "$(rank "$to")" -ge "$(rank "$from")" ]; then
    echo "$file includes $to, which is not below $from"
    bad=1
  fi
done < <(grep -HnE '^#include ("|<(platform|core|slogan|screen|sources|run|check|programs|tests|tools|fuzz|bench)/)' \
  platform/*.[hc]* platform/*/*.[hc]* core/* slogan/* screen/* sources/* run/* check/* programs/*)
[ "$bad" = 0 ] && echo "includes run one way"
exit "$bad"
