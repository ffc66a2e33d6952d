#!/usr/bin/env bash
# The demo under its own Xvfb for N seconds (default 600), memory sampled.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-600}
exec python3 tests/app/demo_soak.py --program build/app/morvane \
  --dialog-plan build/tests/platform/morvane-dialog-plan --close-request build/tests/platform/x11_close_request \
  --seconds "$seconds"
