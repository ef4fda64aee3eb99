#!/usr/bin/env bash
# --serve's guards against a real server and its children (serve_safety.py).
set -euo pipefail
py=/usr/bin/python3
if ! "$py" -c 'import websocket' 2>/dev/null; then
  echo "SKIP: the WebSocket client (python3-websocket) is not installed"
  exit 77
fi
PYTHONPATH="$(dirname "$0")" exec "$py" "$(dirname "$0")/serve_safety.py" "$1" "$2"
