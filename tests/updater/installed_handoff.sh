#!/usr/bin/env bash
# Installs the build into a folder of its own and starts the installed main
# program: it must copy the updater beside it to "_Ravelup" and start it; the
# copy asks the download server (here a small server on this machine, which
# offers the installed version again, so nothing is installed) and removes
# its own file when it ends.
set -euo pipefail
build=$1
work=$(mktemp -d)
main_pid=""
server_pid=""
cleanup() {
  [ -n "$main_pid" ] && kill "$main_pid" 2>/dev/null || true
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

cmake --install "$build" --prefix "$work/prefix" >/dev/null
program="$work/prefix/lib/quorvanta"
for f in 家庭Linvoral Ravelup quorvanta-cli; do
  [ -x "$program/$f" ] || { echo "not installed: $program/$f"; exit 1; }
done
[ "$(readlink -f "$work/prefix/bin/家庭Linvoral")" = "$(readlink -f "$program/家庭Linvoral")" ] || { echo "bin link missing"; exit 1; }

mkdir -p "$work/served" "$work/home"
printf '[Quorvanta]\nfilever=1.0\nfiledate=2026-12-01\nfilename1=http://127.0.0.1/none.zip\n' > "$work/served/upgrade.rar"
python3 - "$work/served" "$work/port" "$work/requests" <<'PY' &
import http.server, sys, os
folder, port_file, log_file = sys.argv[1:4]
os.chdir(folder)
class Handler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, fmt, *args):
        with open(log_file, "a") as f:
            f.write(self.path + "\n")
server = http.server.HTTPServer(("127.0.0.1", 0), Handler)
with open(port_file + ".tmp", "w") as f:
    f.write(str(server.server_port))
os.rename(port_file + ".tmp", port_file)
server.serve_forever()
PY
server_pid=$!
for _ in $(seq 100); do [ -s "$work/port" ] && break; sleep 0.1; done
port=$(cat "$work/port")
printf '[在线升级]\n服务器域名=http://127.0.0.1:%s/\n当前版本=1.0\n' "$port" > "$work/home/Quorvanta.ini"

QT_QPA_PLATFORM=offscreen QUORVANTA_HOME="$work/home" QUORVANTA_INSTANCE_SUFFIX="installed-$$" \
  "$work/prefix/bin/家庭Linvoral" >"$work/main.log" 2>&1 &
main_pid=$!

for _ in $(seq 300); do grep -q '^/upgrade.rar$' "$work/requests" 2>/dev/null && break; sleep 0.1; done
grep -q '^/upgrade.rar$' "$work/requests" 2>/dev/null || { echo "the updater copy never asked the server"; cat "$work/main.log"; exit 1; }
for _ in $(seq 100); do [ -e "$program/_Ravelup" ] || break; sleep 0.1; done
[ ! -e "$program/_Ravelup" ] || { echo "_Ravelup did not remove itself"; exit 1; }
[ -x "$program/Ravelup" ] || { echo "Ravelup itself is gone"; exit 1; }
kill -0 "$main_pid" 2>/dev/null || { echo "the installed program ended early"; cat "$work/main.log"; exit 1; }
echo "installed program handed over to its updater; the copy asked the server and removed itself"
