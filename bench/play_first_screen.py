#!/usr/bin/python3
"""How long `bash scripts/play` takes from a fresh checkout to the first
screen of the demo session, on a machine of two cores.

Copies the source tree's files (those git knows, as they are in the working
tree) into a fresh directory, so that scripts/play configures and builds
build/ from nothing, and runs it there on a pseudo-terminal, held to the
processors --cpus names (taskset; scripts/play builds with as many jobs as
it may use processors). The clock stops when the opening screen's "Press
Any Key" shows; the session is then ended.

    /usr/bin/python3 bench/play_first_screen.py [--cpus 0,1] [--keep]
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))

from door_harness import Terminal  # noqa: E402

SOURCE = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))


def fresh_checkout():
    tree = tempfile.mkdtemp(prefix="ridgecard-play-")
    files = subprocess.run(["git", "-C", SOURCE, "ls-files", "-z"], stdout=subprocess.PIPE,
                           check=True).stdout.decode().split("\0")
    for name in filter(None, files):
        source = os.path.join(SOURCE, name)
        if not os.path.lexists(source):
            continue  # deleted in the working tree
        os.makedirs(os.path.dirname(os.path.join(tree, name)), exist_ok=True)
        shutil.copy2(source, os.path.join(tree, name), follow_symlinks=False)
    return tree


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cpus", default="0,1", help="the processors, as taskset -c takes them")
    parser.add_argument("--keep", action="store_true", help="keep the copy and its build")
    args = parser.parse_args()
    tree = fresh_checkout()
    try:
        started = time.perf_counter()
        term = Terminal(["taskset", "-c", args.cpus, "bash", "scripts/play"], cwd=tree)
        term.wait_for("Press Any Key", timeout=3600)
        seconds = time.perf_counter() - started
        term.child.terminate(force=True)
        built = sorted(os.listdir(os.path.join(tree, "build")))
        print("first screen after %.1f s on processors %s" % (seconds, args.cpus))
        print("build/ holds: %s" % " ".join(built))
    finally:
        if args.keep:
            print("kept %s" % tree)
        else:
            shutil.rmtree(tree, True)


if __name__ == "__main__":
    main()
