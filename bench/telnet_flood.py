#!/usr/bin/python3
"""What a flood of telnet negotiation costs the door: the memory the program
holds and how fast it reads and answers.

Runs the built ridge-c for a DOOR32.SYS telnet call on an inherited socket
(the end-to-end tests' set-up), waits for the opening prompt, then sends
MEGABYTES of requests the door must refuse (IAC DO TTYPE, IAC WILL NAWS with
a window-size subnegotiation), reading the answers meanwhile. Prints the
program's resident memory (VmRSS, and its peak VmHWM) before and after, the
rate, and the bytes answered.

    cmake --build build --target bench_telnet_flood
    /usr/bin/python3 bench/telnet_flood.py --build build [--megabytes 60]
"""

import argparse
import os
import select
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

import test_door32  # noqa: E402  (the end-to-end call's set-up)

UNIT = bytes([255, 253, 24,                          # IAC DO TTYPE
              255, 251, 31,                          # IAC WILL NAWS
              255, 250, 31, 0, 80, 0, 25, 255, 240])  # IAC SB NAWS 80 x 25 IAC SE


def memory(pid):
    with open("/proc/%d/status" % pid) as f:
        fields = dict(line.split(":", 1) for line in f.read().splitlines())
    return {k: fields[k].strip() for k in ("VmRSS", "VmHWM")}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--megabytes", type=int, default=60)
    args = parser.parse_args()
    work, caller, sysop = test_door32.door32_call(os.path.abspath(args.build))
    caller.wait_for("* Press Any Key to continue *", also=[sysop])
    pid = sysop.child.pid
    print("before the flood:", memory(pid))

    answered = [0]
    done = threading.Event()

    def read_answers():
        while not done.is_set():
            ready, _, _ = select.select([caller.sock], [], [], 0.1)
            if ready:
                data = caller.sock.recv(1 << 16)
                if not data:
                    break
                answered[0] += len(data)

    reader = threading.Thread(target=read_answers)
    reader.start()
    chunk = UNIT * 4000
    total = args.megabytes * 1000 * 1000
    sent = 0
    start = time.time()
    while sent < total:
        caller.sock.sendall(chunk)
        sent += len(chunk)
        sysop.pump(0)
    expected = sent // len(UNIT) * 6  # WONT TTYPE and DONT NAWS for each unit
    while answered[0] < expected and time.time() - start < 120:
        time.sleep(0.05)
    elapsed = time.time() - start
    done.set()
    reader.join()
    print("after the flood: ", memory(pid))
    print("%d bytes of negotiation in %.2f s (%.1f MB/s), %d of %d bytes of answers"
          % (sent, elapsed, sent / elapsed / 1e6, answered[0], expected))
    caller.sock.close()
    caller.sock = None
    sysop.wait_exit(timeout=15)


if __name__ == "__main__":
    main()
