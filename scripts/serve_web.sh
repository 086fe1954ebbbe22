#!/usr/bin/env bash
# Builds the browser page and serves build/web/ on localhost (port 8016 unless given).
# Usage: scripts/serve_web.sh [PORT]
set -euo pipefail
cd "$(dirname "$0")/.."
port=${1:-8016}
scripts/build_web.sh
echo "serve_web: http://localhost:$port/ (Ctrl+C stops)"
exec python3 - "$port" build/web <<'PY'
import functools, http.server, sys

class Handler(http.server.SimpleHTTPRequestHandler):
    # Streaming compilation needs the right type for the module.
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".js": "text/javascript",
                      ".lvt": "application/octet-stream", ".sav": "application/octet-stream"}

port, root = int(sys.argv[1]), sys.argv[2]
server = http.server.ThreadingHTTPServer(("127.0.0.1", port),
                                         functools.partial(Handler, directory=root))
server.serve_forever()
PY
