#!/usr/bin/env python3
"""Time from launching the program to its login dialog being up, over a data
folder (for example one filled by `quorvanta-cli demo --lines 1000000`).

The program answers "state" on its single-instance socket with "login" once the
login dialog is shown; this script polls that socket. It reports the median of
several starts and its ratio to the start of a bare Qt program doing nothing
(the program's own executable asked for a second copy, which ends at once).

usage: startup_to_login.py PROGRAM DATA_FOLDER [RUNS]
"""
import glob
import os
import socket
import statistics
import subprocess
import sys
import time


def ask_state(path):
    try:
        s = socket.socket(socket.AF_UNIX)
        s.settimeout(0.5)
        s.connect(path)
        s.sendall(b"state\n")
        answer = s.recv(64)
        s.close()
        return answer.decode().strip()
    except OSError:
        return ""


def one_start(program, home, suffix):
    env = dict(os.environ, QUORVANTA_HOME=home, QUORVANTA_INSTANCE_SUFFIX=suffix,
               QT_QPA_PLATFORM=os.environ.get("QT_QPA_PLATFORM", "offscreen"))
    t0 = time.perf_counter()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    elapsed = None
    while time.perf_counter() - t0 < 30:
        paths = glob.glob("/tmp/Quorvanta-*-" + suffix)
        if paths and ask_state(paths[0]) == "login":
            elapsed = time.perf_counter() - t0
            break
        time.sleep(0.002)
    # Measure how long a second copy needs to find the first and end: the
    # floor of any start of this program.
    t1 = time.perf_counter()
    subprocess.run([program], env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=30)
    floor = time.perf_counter() - t1
    proc.kill()
    proc.wait()
    for p in glob.glob("/tmp/Quorvanta-*-" + suffix):
        os.remove(p)
    return elapsed, floor


def main():
    if len(sys.argv) < 3:
        print(__doc__)
        return 2
    program, home = sys.argv[1], sys.argv[2]
    runs = int(sys.argv[3]) if len(sys.argv) > 3 else 5
    times, floors = [], []
    for i in range(runs):
        elapsed, floor = one_start(program, home, "bench%d_%d" % (os.getpid(), i))
        if elapsed is None:
            print("the login dialog did not appear within 30 s")
            return 1
        times.append(elapsed)
        floors.append(floor)
    med, floor = statistics.median(times), statistics.median(floors)
    print("launch to login dialog: median %.0f ms over %d starts (min %.0f, max %.0f)"
          % (med * 1000, runs, min(times) * 1000, max(times) * 1000))
    print("bare start of a second copy (finds the first and ends): median %.0f ms" % (floor * 1000))
    print("ratio launch-to-login / bare start: %.1f" % (med / floor))
    return 0


if __name__ == "__main__":
    sys.exit(main())
