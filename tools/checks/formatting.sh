#!/usr/bin/env bash
# Fails, naming each file, when a C++ source of the tree differs from .clang-format.
set -euo pipefail
cd "$1"
if git rev-parse --git-dir >/dev/null 2>&1; then
  mapfile -t files < <(git ls-files -- '*.cpp' '*.h')
else
  mapfile -t files < <(find . \( -name 'build*' -o -name '.*' \) -prune -o \( -name '*.cpp' -o -name '*.h' \) -print)
fi
if out=$(clang-format --dry-run --Werror "${files[@]}" 2>&1); then
  echo "${#files[@]} files formatted as .clang-format says"
  exit 0
fi
echo "These files differ from .clang-format (clang-format -i FILE mends them):"
grep -oE '^[^:]+\.(cpp|h):[0-9]+' <<<"$out" | sort -u -t: -k1,1 | sed 's/^/  /'
exit 1
