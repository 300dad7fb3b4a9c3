#!/usr/bin/env bash
# The C++ sources keep the project's .clang-format; `make format` applies it.
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=$(command -v clang-format-14 || true)
if [ -z "$fmt" ]; then
    echo "clang-format-14 is missing: make deps-test installs it" >&2
    exit 1
fi
mapfile -d '' files < <(find audio bench engine fuzz magic platform script tests tools world \
    \( -name '*.cpp' -o -name '*.h' \) -print0 | sort -z)
if ! "$fmt" --dry-run --Werror "${files[@]}"; then
    echo "The sources above are not in the project's format: run \`make format\`." >&2
    exit 1
fi
