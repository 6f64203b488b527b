#!/usr/bin/env bash
# Renders every window of the program over a demo data folder into shots/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup-deps.sh
bash scripts/build.sh
bin="${BUILD_DIR:-build}/bin"
home="shots/demo-home"
# Pictures of an earlier run would stand beside the new ones under old numbers.
rm -rf "$home"
rm -f shots/*.png
mkdir -p "$home"
if "$bin/quorvanta-cli" help 2>/dev/null | grep -q "^  demo"; then
  "$bin/quorvanta-cli" demo --home "$home" >/dev/null
else
  "$bin/quorvanta-cli" init --home "$home" >/dev/null
fi
QT_QPA_PLATFORM=offscreen "$bin/quorvanta-shots" --home "$home" --out shots
QT_QPA_PLATFORM=offscreen "$bin/ravelup-shots" --out shots
