#!/usr/bin/env python3
"""The program's outputs that the engine promises are the same everywhere:
the bot's log over the ten missions and every scenario's output.

    tools/outputs.py check BIN           the pinned outputs still hash as
                                         tests/pinned-outputs.txt says
    tools/outputs.py pin BIN             writes their hashes there (on
                                         purpose: `make pin-hashes`)
    tools/outputs.py compare BIN BIN     two builds print the same, every
                                         output of them (CI's determinism
                                         leg: another compiler, processor
                                         flags that fuse)
    tools/outputs.py write BIN DIR       every output into DIR, a file each

Each output is what the command writes to standard output, then to
standard error, then its exit status, with the one line that measures wall
time and memory left out. Commands run from the repository's root, so a
path in an output is the same from any build. Exit status 0 when
everything matches, 1 when something does not, 2 on a usage error.
"""

import concurrent.futures
import glob
import hashlib
import os
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PINNED = os.path.join(ROOT, "tests", "pinned-outputs.txt")
# What is pinned: the bot's whole run, and one won mission's scenario.
PINNED_COMMANDS = [
    ["autoplay", "--all", "--verbose"],
    ["run", "tests/scenarios/mission_2_won.scn"],
]
# Each command is bounded; a hung one is an output of its own, not a hang.
TIMEOUT = 600


def every_command():
    scenarios = sorted(os.path.relpath(p, ROOT) for p in glob.glob(os.path.join(ROOT, "tests/scenarios/*.scn")))
    return [["autoplay", "--all", "--verbose"]] + [["run", s] for s in scenarios]


def is_measurement(line):
    # "autoplay: 371.0 s of game time in 0.37 s of wall time (...); peak resident memory ..."
    return line.startswith("autoplay: ") and " of wall time " in line


def output_of(binary, args):
    try:
        p = subprocess.run([binary] + args, cwd=ROOT, capture_output=True, timeout=TIMEOUT,
                           stdin=subprocess.DEVNULL)
        out, err, status = p.stdout, p.stderr, str(p.returncode)
    except subprocess.TimeoutExpired:
        out, err, status = b"", b"", "timed out after %d s" % TIMEOUT
    err_lines = err.decode("utf-8", "replace").splitlines(keepends=True)
    kept = "".join(line for line in err_lines if not is_measurement(line))
    return (out.decode("utf-8", "replace") + "--- standard error\n" + kept + "--- exit status " + status + "\n")


def outputs_of(binary, commands):
    with concurrent.futures.ThreadPoolExecutor(max_workers=min(6, os.cpu_count() or 1)) as pool:
        texts = pool.map(lambda c: output_of(binary, c), commands)
        return dict(zip((" ".join(c) for c in commands), texts))


def digest(text):
    return hashlib.sha256(text.encode("utf-8")).hexdigest()


def read_pinned():
    pinned = {}
    with open(PINNED, encoding="utf-8") as f:
        for line in f:
            line = line.strip()
            if line and not line.startswith("#"):
                h, _, command = line.partition(" ")
                pinned[command.strip()] = h
    return pinned


def pin(binary):
    outputs = outputs_of(binary, PINNED_COMMANDS)
    with open(PINNED, "w", encoding="utf-8") as f:
        f.write("# The sha256 of outputs that change only when the game's behaviour does\n"
                "# (tools/outputs.py says what goes into one). Written by `make pin-hashes`.\n")
        for command, text in outputs.items():
            f.write("%s %s\n" % (digest(text), command))
    print("pinned %d outputs in %s" % (len(outputs), os.path.relpath(PINNED, ROOT)))
    return 0


def check(binary):
    try:
        pinned = read_pinned()
    except OSError as e:
        print("outputs: cannot read %s: %s" % (PINNED, e.strerror), file=sys.stderr)
        return 1
    outputs = outputs_of(binary, PINNED_COMMANDS)
    changed = [c for c, text in outputs.items() if pinned.get(c) != digest(text)]
    if not changed:
        print("the pinned outputs match: " + "; ".join(outputs))
        return 0
    for c in changed:
        print("underworld %s: its output is not the one pinned in %s" % (c, os.path.relpath(PINNED, ROOT)),
              file=sys.stderr)
    print("If the game's behaviour changed on purpose, pin the new outputs with `make pin-hashes` and commit "
          "the file; if not, the same inputs no longer give the same log.", file=sys.stderr)
    return 1


def first_difference(a, b):
    la, lb = a.splitlines(), b.splitlines()
    for i in range(max(len(la), len(lb))):
        x = la[i] if i < len(la) else "(the end)"
        y = lb[i] if i < len(lb) else "(the end)"
        if x != y:
            return i + 1, x, y
    return None


def compare(binary_a, binary_b):
    commands = every_command()
    a, b = outputs_of(binary_a, commands), outputs_of(binary_b, commands)
    differ = 0
    for c in a:
        d = first_difference(a[c], b[c])
        if d:
            differ += 1
            print("underworld %s: line %d differs\n  %s: %s\n  %s: %s" % (c, d[0], binary_a, d[1], binary_b, d[2]),
                  file=sys.stderr)
    if differ:
        print("%d of %d outputs differ between the two builds" % (differ, len(a)), file=sys.stderr)
        return 1
    print("all %d outputs are the same in both builds" % len(a))
    return 0


def write(binary, directory):
    os.makedirs(directory, exist_ok=True)
    for command, text in outputs_of(binary, every_command()).items():
        name = command.split()[-1] if command.startswith("run ") else command.split()[0]
        with open(os.path.join(directory, os.path.basename(name) + ".out"), "w", encoding="utf-8") as f:
            f.write(text)
    return 0


def main(argv):
    usage = "usage: tools/outputs.py check|pin BIN | compare BIN BIN | write BIN DIR"
    actions = {"check": (check, 1), "pin": (pin, 1), "compare": (compare, 2), "write": (write, 2)}
    if len(argv) < 2 or argv[1] not in actions or len(argv) != 2 + actions[argv[1]][1]:
        print(usage, file=sys.stderr)
        return 2
    action, count = actions[argv[1]]
    binaries = argv[2:3] if argv[1] == "write" else argv[2:2 + count]
    for b in binaries:
        if not os.access(b, os.X_OK):
            print("outputs: %s is not a program that can be run" % b, file=sys.stderr)
            return 2
    return action(*[os.path.abspath(a) if i < len(binaries) else a for i, a in enumerate(argv[2:])])


if __name__ == "__main__":
    sys.exit(main(sys.argv))
