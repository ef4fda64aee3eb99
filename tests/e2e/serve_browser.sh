#!/usr/bin/env bash
# --serve in headless Chromium through its DevTools protocol (serve_browser.py).
set -euo pipefail
py=/usr/bin/python3
if ! "$py" -c 'import websocket' 2>/dev/null; then
  echo "SKIP: the WebSocket client (python3-websocket) is not installed"
  exit 77
fi
if ! command -v chromium >/dev/null && ! command -v chromium-browser >/dev/null; then
  echo "SKIP: Chromium is not installed (apt-get install chromium)"
  exit 77
fi
PYTHONPATH="$(dirname "$0")" exec "$py" "$(dirname "$0")/serve_browser.py" "$1" "$2"
