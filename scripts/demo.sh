#!/usr/bin/env bash
# Sets up a native build and looks a word up in the demo dictionary.
#   scripts/demo.sh [orzu search arguments...]     (default: casă)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh linux
cmake --preset linux >/dev/null
cmake --build --preset linux --target orzu_command demo_dictionary >/dev/null
if [ "$#" -eq 0 ]; then set -- casă; fi
exec build/linux/front/orzu search "$@"
