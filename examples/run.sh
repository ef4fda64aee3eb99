#!/usr/bin/env bash
# `make run`: starts the program from the build directory given as $1.
set -euo pipefail
build=${1:-build}
exec "$build/velbrick"
