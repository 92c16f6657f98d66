#!/usr/bin/env bash
# Checks that the lines changed since a base commit follow .clang-format (the code's own
# style); older lines are left as they are. Base: $TARVEX_FORMAT_BASE, else the commit
# before HEAD. Exit 1 with the diff that would mend them.
set -euo pipefail
cd "$(dirname "$0")/.."
base="${TARVEX_FORMAT_BASE:-HEAD~1}"
if ! git rev-parse -q --verify "$base^{commit}" > /dev/null; then
  echo "check_format: no base commit $base; nothing to check"
  exit 0
fi
tool=$(command -v git-clang-format-14 || command -v git-clang-format || true)
if [ -z "$tool" ]; then
  echo "check_format: git-clang-format is missing (scripts/install_deps.sh installs clang-format)" >&2
  exit 1
fi
out=$("$tool" --binary "$(command -v clang-format-14 || command -v clang-format)" --diff --extensions cpp,h \
  "$base" -- src tests bench 2>&1 || true)
case "$out" in
  ""|*"no modified files to format"*|*"did not modify any files"*)
    echo "check_format: the lines changed since $base follow .clang-format"
    exit 0 ;;
esac
echo "$out"
echo "check_format: the lines above do not follow .clang-format (run git clang-format $base)" >&2
exit 1
