#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on its default
# database (created in the data folder on the first start).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh
app="${BUILD_DIR:-build}/bin/家庭Linvoral"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program inside a virtual X server (xvfb-run)."
  exec xvfb-run -a "$app"
fi
exec "$app"
