"""The floors of the code and which may use which, checked.

Each folder of code may include and link only the folders of LAYERS[folder]:
platform/ knows nothing above it, door/ nothing of records/ or game/,
rc_setup and rc_slb stand on formats/ and platform/ alone, and rc_edit on
the game's libraries and rc_setup's screen and field machinery. tests/ and bench/
may use anything. The Envs made for tests (platform/fake_*, fault_env) are
for tests/ and bench/ only.

    python3 tests/layering.py [--root DIR]   check the tree (the default: this one)
    python3 tests/layering.py --self-test    check the checker on a planted tree

Every #include "folder/..." of every .cc and .h, and every library a
CMakeLists.txt of a folder links, is read; each one out of bounds is named
with its file and line, and the exit status is 1.
"""

import argparse
import os
import re
import sys
import tempfile

# The floors, bottom up: what each folder may use (itself included).
LAYERS = {
    "platform": {"platform"},
    "formats": {"platform", "formats"},
    "door": {"platform", "formats", "door"},
    "records": {"platform", "formats", "door", "records"},
    "league": {"platform", "formats", "door", "records", "league"},
    "game": {"platform", "formats", "door", "records", "league", "game"},
    "setup": {"platform", "formats", "setup"},
    "tools": {"platform", "formats", "tools"},
    "watch": {"platform", "formats", "watch"},
    "edit": {"platform", "formats", "door", "records", "league", "game", "setup", "edit"},
}
ANYTHING = {"tests", "bench"}

# The test-only Envs: their files, and the library they make.
TEST_ONLY_FILE = re.compile(r"^platform/(fake_[^/]*|fault_env)\.(h|cc)$")
TEST_ONLY_LIBRARIES = {"platform_fake"}

SOURCE = re.compile(r"\.(cc|h)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CMAKE_CALL = re.compile(r"\b(ridge_library|add_library|add_executable|target_link_libraries)"
                        r"\s*\(([^)]*)\)")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE"}


def may_use(folder):
    return "any folder" if folder in ANYTHING else \
        ", ".join(f + "/" for f in sorted(LAYERS[folder], key=list(LAYERS).index))


def code_folders(root):
    """The top-level folders that hold C++ sources."""
    found = set()
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if top.startswith(".") or not os.path.isdir(path) \
                or os.path.exists(os.path.join(path, "CMakeCache.txt")):
            continue  # hidden, or a build tree
        for _, _, files in os.walk(path):
            if any(SOURCE.search(f) for f in files):
                found.add(top)
                break
    return found


def included_path(root, including, name):
    """The tree path an include names: from the root, or beside the file."""
    if name.split("/")[0] in LAYERS or name.split("/")[0] in ANYTHING:
        return name
    beside = os.path.normpath(os.path.join(os.path.dirname(including), name))
    if os.path.exists(os.path.join(root, beside)):
        return beside
    return None  # not a file of the tree (a system or generated header)


def check_includes(root, folder, problems):
    for directory, _, files in sorted(os.walk(os.path.join(root, folder))):
        for name in sorted(files):
            if not SOURCE.search(name):
                continue
            path = os.path.relpath(os.path.join(directory, name), root)
            with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                lines = f.read().split("\n")
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = included_path(root, path, m.group(1))
                if target is None:
                    continue
                used = target.split("/")[0]
                if folder not in ANYTHING and used not in LAYERS[folder]:
                    problems.append("%s:%d: includes %s, but %s/ may use only %s"
                                    % (path, number, m.group(1), folder, may_use(folder)))
                elif TEST_ONLY_FILE.match(target) and folder not in ANYTHING \
                        and not TEST_ONLY_FILE.match(path):
                    problems.append("%s:%d: includes %s, an Env for tests only (tests/, bench/)"
                                    % (path, number, m.group(1)))


def cmake_calls(root, folder):
    """(file, line, command, words) of every call of interest under a folder."""
    for directory, _, files in sorted(os.walk(os.path.join(root, folder))):
        if "CMakeLists.txt" not in files:
            continue
        path = os.path.relpath(os.path.join(directory, "CMakeLists.txt"), root)
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = "\n".join(re.sub(r"#.*", "", line) for line in f.read().split("\n"))
        for m in CMAKE_CALL.finditer(text):
            yield path, text.count("\n", 0, m.start()) + 1, m.group(1), m.group(2).split()


def check_links(root, folders, problems):
    # Which folder each library of the tree belongs to.
    home = {}
    for folder in folders:
        for _, _, command, words in cmake_calls(root, folder):
            if command in ("ridge_library", "add_library", "add_executable") and words:
                home[words[0]] = folder
    for folder in sorted(folders - ANYTHING):
        for path, number, command, words in cmake_calls(root, folder):
            if command == "ridge_library":
                target, linked = words[0], words[2:]
            elif command == "target_link_libraries":
                target, linked = words[0], [w for w in words[1:] if w not in LINK_KEYWORDS]
            else:
                continue
            for library in linked:
                if library.startswith("$") or library not in home:
                    continue  # a library from outside the tree
                if library in TEST_ONLY_LIBRARIES:
                    problems.append("%s:%d: %s links %s, an Env for tests only (tests/, bench/)"
                                    % (path, number, target, library))
                elif home[library] not in LAYERS[folder]:
                    problems.append("%s:%d: %s links %s (%s/), but %s/ may use only %s"
                                    % (path, number, target, library, home[library], folder,
                                       may_use(folder)))


def check(root):
    problems = []
    folders = code_folders(root)
    for folder in sorted(folders):
        if folder not in LAYERS and folder not in ANYTHING:
            problems.append("%s/: a folder of code with no floor: give it one in LAYERS "
                            "(tests/layering.py), above the folders it uses" % folder)
            continue
        check_includes(root, folder, problems)
    check_links(root, folders & (set(LAYERS) | ANYTHING), problems)
    return problems


def plant(root, files):
    for path, text in files.items():
        os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)


def self_test():
    """The checker passes a sound tree and names each fault of a planted one."""
    sound = {
        "platform/env.h": "#pragma once\n#include <fcntl.h>\n",
        "platform/fake_env.h": '#include "platform/env.h"\n',
        "platform/fake_env.cc": '#include "platform/fake_env.h"\n',
        "platform/CMakeLists.txt": "add_library(platform STATIC env.cc)\n"
                                   "add_library(platform_fake STATIC fake_env.cc)\n"
                                   "target_link_libraries(platform_fake PUBLIC platform)\n",
        "formats/text.h": '#include "platform/env.h"\n',
        "formats/CMakeLists.txt": "ridge_library(formats formats platform)\n",
        "door/output.cc": '#include "door/output.h"\n#include "formats/text.h"\n',
        "door/output.h": '#include "text.h"  // not beside it: a header from elsewhere\n',
        "door/CMakeLists.txt": "ridge_library(door door formats platform)\n",
        "game/board.h": '#include "door/output.h"\n',
        "game/CMakeLists.txt": "ridge_library(game game door)\n"
                               "add_executable(ridge-c main.cc)\n"
                               "target_link_libraries(ridge-c PRIVATE game)\n",
        "setup/editor.cc": '#include "formats/text.h"\n',
        "setup/CMakeLists.txt": "ridge_library(setup setup formats platform)\n",
        "tests/door/output_test.cc": '#include "game/board.h"\n#include "platform/fake_env.h"\n',
        "tests/CMakeLists.txt": "target_link_libraries(door_tests PRIVATE game platform_fake)\n",
        "bench/idle.cc": '#include "game/board.h"\n',
    }
    faults = {
        "door/sysop.cc": '#include "door/output.h"\n\n#include "game/board.h"\n',
        "platform/posix_env.cc": '#include "platform/env.h"\n#include "formats/text.h"\n',
        "setup/rc_setup.cc": '// the editor\n#include "door/output.h"\n',
        "formats/config.cc": '#include "platform/fake_env.h"\n',
        "door/CMakeLists.txt": "ridge_library(door door formats platform)\n"
                               "add_executable(door_tool tool.cc)\n"
                               "target_link_libraries(door_tool\n  PRIVATE door game)\n",
        "setup/CMakeLists.txt": "# rc_setup\nridge_library(setup setup formats platform_fake)\n",
        "attic/main.cc": '#include "door/output.h"\n',
    }
    expected = [
        "door/CMakeLists.txt:3: door_tool links game (game/)",
        "door/sysop.cc:3: includes game/board.h",
        "formats/config.cc:1: includes platform/fake_env.h, an Env for tests only",
        "platform/posix_env.cc:2: includes formats/text.h",
        "setup/CMakeLists.txt:2: setup links platform_fake, an Env for tests only",
        "setup/rc_setup.cc:2: includes door/output.h",
        "attic/: a folder of code with no floor",
    ]
    failures = []
    with tempfile.TemporaryDirectory() as root:
        plant(root, sound)
        found = check(root)
        if found:
            failures.append("a sound tree gave: %s" % found)
        plant(root, faults)
        found = check(root)
        for start in expected:
            if not any(p.startswith(start) for p in found):
                failures.append("not reported: %s ..." % start)
        if len(found) != len(expected):
            failures.append("reported %d problems, %d planted: %s"
                            % (len(found), len(expected), found))
    for f in failures:
        print("FAIL:", f)
    return 1 if failures else 0


def main():
    parser = argparse.ArgumentParser()
    here = os.path.dirname(os.path.abspath(__file__))
    parser.add_argument("--root", default=os.path.dirname(here))
    parser.add_argument("--self-test", action="store_true")
    args = parser.parse_args()
    if args.self_test:
        return self_test()
    problems = check(args.root)
    for p in problems:
        print(p)
    if problems:
        print("%d uses out of bounds (the floors: tests/layering.py, docs/architecture.md)"
              % len(problems))
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
