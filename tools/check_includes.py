#!/usr/bin/env python3
"""Checks every #include under src/ and tests/ (and bench/, fuzz/) against
the table of what each layer and module may use, and names the file and line
of each one that goes against it. Exit status 0 when all are allowed, 1 when
any is not, 2 on a usage error.

    tools/check_includes.py [ROOT]

A file belongs to the module of its folder: src/platform/<module>/,
src/platform/packages/<package>/, src/<layer>/, and for tests the module or
layer their folder mirrors (tests/platform/physics/ tests physics). A
quoted include is looked up beside the file, then in src/ and tests/, the way
the build looks it up; an include in angle brackets counts only when it names
one of our folders (<platform/core/Engine.h>).
"""

import os
import re
import sys

ENGINE = ["core", "reflect", "math", "physics", "input", "audio", "ui", "view", "anim", "nav", "drive", "store", "services",
          "replay", "render"]
PACKAGES = ["onfoot", "car", "motorbike", "traffic", "minimap", "fade"]
GAME = ["profile", "mission", "combat", "vehicles", "story", "frontend", "content"]


def eng(*names):
    return ["platform/" + n for n in names]


def pkg(*names):
    return ["platform/packages/" + n for n in names]


KERNEL = eng("core", "math")
ALL_ENGINE = eng(*ENGINE)
ALL_PLATFORM = ALL_ENGINE + pkg(*PACKAGES)

# The program's rooms under src/app/ (its entry, main.cpp, sits above them).
APP_ROOMS = ["app/cli", "app/terminal", "app/window", "app/autoplay", "app/scenario", "app/replay", "app/record"]

# What each module may include besides itself, and why.
TABLE = {
    # ---- the engine, bottom up
    "platform/math": ([], "at the bottom: vectors, quaternions and geometry need nothing of ours"),
    "platform/core": (
        ["platform/math"],
        "objects have positions (math); objects, components and sequences describe themselves here, so "
        "the engine calls operations, fields and sequences by name without anything above it",
    ),
    "platform/reflect": (
        ["platform/core"],
        "reference paths and the bindings scene data wires calls with, read through core's descriptions",
    ),
    "platform/physics": (
        KERNEL + eng("reflect"),
        "colliders and bodies are components on objects; trigger zones run the bindings scene data gives them",
    ),
    "platform/input": (KERNEL, "the input service and the on-screen virtual buttons"),
    "platform/audio": (KERNEL, "sound sources are components; the sound service"),
    "platform/ui": (
        KERNEL + eng("reflect"),
        "interface elements are described components; buttons call operations by name through bindings",
    ),
    "platform/view": (KERNEL, "cameras, effects and the looks of things"),
    "platform/anim": (KERNEL, "the clip player and the animator"),
    "platform/nav": (
        KERNEL + eng("physics"),
        "the mesh is baked from the scene's colliders and bodies, and agents walk through the character "
        "controller",
    ),
    "platform/drive": (
        KERNEL + eng("input", "physics"),
        "what the car and the motorbike packages share: driving a physics body by the controls, and the "
        "camera behind a vehicle",
    ),
    "platform/render": (
        KERNEL + eng("view", "anim"),
        "draws in 3D what the view module describes (the main camera, the looks, the particles), each "
        "figure in the pose of the clip the anim module plays on it; no windows, nothing of the game",
    ),
    "platform/store": (KERNEL, "the settings store is an engine service"),
    "platform/services": (KERNEL, "ads, analytics and the application are engine services"),
    "platform/replay": (
        KERNEL + eng("input", "ui", "store", "services"),
        "a replay is what the platform fed the engine (the input's presses and sticks, touches on the "
        "interface's buttons) over the settings and the services' set-up the session started with",
    ),
}
# The outside packages the game drives: any engine module, and no package
# uses another (each is a model of a package of its own).
for _p in PACKAGES:
    TABLE["platform/packages/" + _p] = (ALL_ENGINE, "an outside package: built on any engine module")

# ---- the game, bottom up: a game folder may use profile and the whole
# platform, and the folders its features plainly need.
TABLE.update({
    "profile": (ALL_PLATFORM, "the player's profile, balance and game state, on the engine and its packages"),
    "mission": (ALL_PLATFORM + ["profile"], "the mission manager keeps the profile"),
    "combat": (ALL_PLATFORM + ["profile", "mission"], "gunmen and hits count toward the mission"),
    "vehicles": (
        ALL_PLATFORM + ["profile", "mission", "combat"],
        "vehicles meet combat's enemies (EnemyBehaviour) and hand the mission its player",
    ),
    "story": (ALL_PLATFORM + ["profile", "mission", "vehicles"], "story triggers follow missions and vehicles"),
    "frontend": (ALL_PLATFORM + ["profile"], "the menus read and write the profile"),
    "content": (ALL_PLATFORM + GAME, "assembles the scenes from every game folder"),
    "fixtures": (ALL_ENGINE, "the scenario runner's own example scenes: the engine only, no game"),
    # ---- the program, one room each, under the entry that picks a room
    "app/cli": ([], "what the command line asks for, and whether the answer on standard output got there: "
                "plain options and streams, nothing of ours below"),
    "app/terminal": (ALL_PLATFORM + GAME + ["app/cli"], "play in a terminal: the game's scenes drawn in characters"),
    "app/window": (
        ALL_PLATFORM + GAME + ["app/cli", "app/terminal"],
        "play in a window: the game's scenes drawn in GL, read as terminal play reads them (what is on show "
        "and within reach, the HUD's numbers, the platform's notices, rich text)",
    ),
    "app/autoplay": (
        ALL_PLATFORM + GAME + ["app/cli", "app/replay", "app/record"],
        "the bot plays the game's missions through the player's inputs, and may keep its session as a replay "
        "or as pictures",
    ),
    "app/replay": (
        ALL_PLATFORM + GAME + ["app/cli", "app/record"],
        "replays: a session of play recorded, played back (into pictures too) and written out as a scenario "
        "script",
    ),
    "app/scenario": (
        ALL_PLATFORM + GAME + ["fixtures", "app/cli", "app/autoplay", "app/record"],
        "scenarios drive the game and the runner's fixture scenes, with the bot's skills as the player's, and "
        "snapshot what it shows",
    ),
    "app/record": (
        ALL_PLATFORM + ["app/cli", "app/window"],
        "pictures of what the player sees: the scene drawn by the engine's 3D view with its interface over "
        "it as the window draws it, into PNG files or a video; nothing of the game",
    ),
    "app": (ALL_PLATFORM + GAME + ["fixtures"] + APP_ROOMS, "the program's entry: each command to its room"),
})

SUPPORT = "tests/support"


def test_allowed(module):
    """What a test of `module` may include besides its own module and
    tests/support: its own layer and below."""
    if module.startswith("platform/packages/"):
        return ALL_ENGINE
    if module.startswith("platform/"):
        # The engine is one layer to its tests: a test may drive its module
        # through another (an on-screen button that taps a virtual button).
        return ALL_ENGINE
    return list(TABLE[module][0])


OTHER = {
    # Shared test helpers: anything below the program and the scenes. A test
    # that includes one is checked against everything it brings in.
    SUPPORT: (ALL_PLATFORM + [g for g in GAME if g != "content"], "shared test helpers"),
    "tests/consumer": (ALL_PLATFORM + GAME, "a project of its own, on the installed engine and game"),
    "bench": (ALL_PLATFORM + GAME + ["app"] + APP_ROOMS, "benchmarks of the engine, the game and the program"),
    "fuzz": (ALL_ENGINE, "fuzz targets of the engine's loaders"),
}

TOP_FOLDERS = {"platform", "support", "fixtures", "app"} | set(GAME)
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
SOURCE_ENDINGS = (".h", ".hpp", ".cpp", ".cc", ".inl")


def module_of_source(rel):
    """The module of a path under src/ ("platform/ui/Text.h" -> "platform/ui")."""
    parts = rel.split("/")
    if parts[0] == "platform":
        if len(parts) >= 4 and parts[1] == "packages":
            return "platform/packages/" + parts[2]
        if len(parts) >= 3:
            return "platform/" + parts[1]
        return None
    if parts[0] == "app" and len(parts) >= 3:
        return "app/" + parts[1]
    if len(parts) >= 2:
        return parts[0]
    return None


def classify(root, path):
    """(kind, module) of a file: kind is "src", "test" or "other"."""
    rel = os.path.relpath(path, root).replace(os.sep, "/")
    if rel.startswith("src/"):
        return "src", module_of_source(rel[4:])
    if rel.startswith("tests/support/"):
        return "other", SUPPORT
    if rel.startswith("tests/consumer/"):
        return "other", "tests/consumer"
    if rel.startswith("tests/"):
        return "test", module_of_source(rel[6:])
    top = rel.split("/")[0]
    return "other", top if top in OTHER else None


def resolve(root, including, name, angle):
    """The file an include names, or None."""
    first = name.split("/")[0]
    if angle and first not in TOP_FOLDERS:
        return None  # a system or library header
    candidates = [] if angle else [os.path.join(os.path.dirname(including), name)]
    candidates += [os.path.join(root, "src", name), os.path.join(root, "tests", name)]
    for c in candidates:
        if os.path.isfile(c):
            return os.path.normpath(c)
    return "missing"


def summary(modules):
    """A short reading of a list of modules: "the engine" for all of it."""
    rest = list(modules)
    words = []
    for group, word in ((ALL_ENGINE, "every engine module"), (pkg(*PACKAGES), "every package")):
        if all(m in rest for m in group):
            words.append(word)
            rest = [m for m in rest if m not in group]
    words += rest
    return ", ".join(words) if words else "nothing"


def includes_of(path):
    out = []
    with open(path, encoding="utf-8", errors="replace") as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE_RE.match(line)
            if m:
                out.append((number, m.group(2), m.group(1) == "<"))
    return out


class Checker:
    def __init__(self, root):
        self.root = os.path.abspath(root)
        self.problems = []

    def rel(self, path):
        return os.path.relpath(path, self.root).replace(os.sep, "/")

    def problem(self, path, line, text):
        self.problems.append(f"{self.rel(path)}:{line}: {text}")

    def allowed_targets(self, kind, module, path):
        """(targets allowed, why) for a file; targets are module names."""
        if kind == "test":
            if module not in TABLE:
                return None, None
            return test_allowed(module), "tests include only their own layer and below"
        table = TABLE if kind == "src" else OTHER
        if module not in table:
            return None, None
        targets, why = table[module]
        return list(targets), why

    def target_module(self, target):
        kind, module = classify(self.root, target)
        if kind == "test":
            return "test:" + os.path.dirname(self.rel(target))
        return module

    def support_closure(self, support_file, seen=None):
        """Every (file, line, include text, resolved) a support file brings in."""
        seen = seen if seen is not None else set()
        if support_file in seen:
            return []
        seen.add(support_file)
        out = []
        for number, name, angle in includes_of(support_file):
            target = resolve(self.root, support_file, name, angle)
            if target is None or target == "missing":
                continue
            if self.target_module(target) == SUPPORT:
                out += self.support_closure(target, seen)
            else:
                out.append((support_file, number, name, target))
        return out

    def check_file(self, path):
        kind, module = classify(self.root, path)
        if module is None:
            self.problem(path, 1, "is in no module: put it in a module's folder")
            return
        allowed, why = self.allowed_targets(kind, module, path)
        if allowed is None:
            self.problem(path, 1, f"is in '{module}', which the include table does not know: add it")
            return
        for number, name, angle in includes_of(path):
            target = resolve(self.root, path, name, angle)
            if target is None:
                continue
            if target == "missing":
                self.problem(path, number, f'#include "{name}" names no file beside it or under src/ or tests/')
                continue
            tmod = self.target_module(target)
            if tmod == module:
                continue
            if tmod.startswith("test:"):
                if kind == "test" and tmod == "test:" + os.path.dirname(self.rel(path)):
                    continue  # a test's own helper beside it
                self.problem(path, number, f'#include "{name}": only tests/support is shared between tests')
                continue
            if tmod == SUPPORT:
                if kind == "test":
                    self.check_support_use(path, number, name, target, module, allowed)
                elif module != SUPPORT:
                    self.problem(path, number, f'#include "{name}": tests/support is for tests')
                continue
            if tmod not in allowed:
                who = f"a test of {module}" if kind == "test" else module
                self.problem(path, number, f'#include "{name}": {who} may not use {tmod} ({why}; '
                                           f"it may use {summary(allowed)})")

    def check_support_use(self, path, number, name, target, module, allowed):
        for sfile, sline, sname, starget in self.support_closure(target):
            smod = self.target_module(starget)
            if smod != module and smod not in allowed:
                self.problem(path, number, f"#include \"{name}\" brings in \"{sname}\" "
                                           f"({self.rel(sfile)}:{sline}), {smod}, above a test of {module}")

    def run(self, folders=("src", "tests", "bench", "fuzz")):
        for folder in folders:
            base = os.path.join(self.root, folder)
            for dirpath, dirnames, filenames in os.walk(base):
                dirnames.sort()
                for f in sorted(filenames):
                    if f.endswith(SOURCE_ENDINGS):
                        self.check_file(os.path.join(dirpath, f))
        return self.problems


def main(argv):
    if len(argv) > 2:
        print(__doc__.strip().splitlines()[3], file=sys.stderr)
        return 2
    root = argv[1] if len(argv) == 2 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    problems = Checker(root).run()
    for p in problems:
        print(p)
    if problems:
        print(f"{len(problems)} include(s) against the table in tools/check_includes.py", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
