#!/usr/bin/env bash
# --serve's load: 50 sessions at once (serve_load.py).
set -euo pipefail
py=/usr/bin/python3
if ! "$py" -c 'import websocket' 2>/dev/null; then
  echo "SKIP: the WebSocket client (python3-websocket) is not installed"
  exit 77
fi
PYTHONPATH="$(dirname "$0")" exec "$py" "$(dirname "$0")/serve_load.py" "$1" "$2"
