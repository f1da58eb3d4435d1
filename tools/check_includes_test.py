#!/usr/bin/env python3
"""The include check on small trees made for each case: what it must let
through and what it must name, by file and line."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_includes  # noqa: E402

# Files every tree has, so that includes have somewhere to land.
BASE = [
    "src/platform/core/Engine.h",
    "src/platform/core/Engine.cpp",
    "src/platform/math/Math.h",
    "src/platform/core/Describe.h",
    "src/platform/reflect/Binding.h",
    "src/platform/ui/Text.h",
    "src/platform/physics/Collider.h",
    "src/platform/packages/onfoot/Character.h",
    "src/platform/packages/car/Car.h",
    "src/profile/Preferences.h",
    "src/mission/LevelManager.h",
    "src/combat/EnemyBehaviour.h",
    "src/frontend/MainMenu.h",
    "src/content/Content.h",
    "src/app/scenario/Runner.h",
    "src/app/terminal/Session.h",
    "src/app/autoplay/Skills.h",
    "src/fixtures/ScenarioFixture.h",
    "tests/support/EngineFixture.h",
    "tests/support/GameFixture.h",
]


class CheckIncludes(unittest.TestCase):
    def check(self, files):
        """Problems found in a tree of BASE plus `files` (path -> text)."""
        with tempfile.TemporaryDirectory() as root:
            for rel in BASE:
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                open(os.path.join(root, rel), "w").close()
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w") as f:
                    f.write(text)
            return check_includes.Checker(root).run()

    def test_allowed_includes_pass(self):
        cases = {
            "src/platform/core/Scene.cpp": '#include "platform/core/Engine.h"\n#include "platform/core/Describe.h"\n',
            "src/platform/reflect/Path.cpp": '#include "platform/core/Engine.h"\n',
            "src/platform/ui/Button.h": '#include <string>\n#include "platform/math/Math.h"\n',
            "src/platform/packages/car/Wheel.h": '#include "platform/physics/Collider.h"\n#include "Car.h"\n',
            "src/profile/PlayerData.h": '#include "platform/packages/onfoot/Character.h"\n',
            "src/combat/Gunman.h": '#include "mission/LevelManager.h"\n',
            "src/vehicles/Spawner.h": '#include "combat/EnemyBehaviour.h"\n',
            "src/content/Scenes.cpp": '#include "frontend/MainMenu.h"\n#include "combat/EnemyBehaviour.h"\n',
            "src/app/main.cpp": '#include "content/Content.h"\n#include "app/scenario/Runner.h"\n',
            "src/app/scenario/Steps.cpp": '#include "fixtures/ScenarioFixture.h"\n#include "app/autoplay/Skills.h"\n',
            "tests/platform/ui/ButtonTest.cpp": '#include "platform/physics/Collider.h"\n'
                                                '#include "support/EngineFixture.h"\n',
            "tests/frontend/MenuTest.cpp": '#include "frontend/MainMenu.h"\n#include "support/GameFixture.h"\n',
        }
        self.assertEqual(self.check(cases), [])

    def test_each_wrong_include_is_named_by_file_and_line(self):
        cases = [
            ("src/platform/core/Object.h", '#include "platform/ui/Text.h"\n', "platform/core may not use platform/ui"),
            ("src/platform/core/Object.h", '// a comment\n#include "platform/reflect/Binding.h"\n',
             "platform/core may not use platform/reflect"),
            ("src/platform/core/Object.h", "#include <platform/ui/Text.h>\n", "platform/core may not use platform/ui"),
            ("src/platform/math/Geometry.h", '#include "platform/core/Engine.h"\n', "platform/math may not use"),
            ("src/platform/ui/Button.h", '#include "platform/physics/Collider.h"\n', "may not use platform/physics"),
            ("src/platform/ui/Button.h", '#include "platform/packages/onfoot/Character.h"\n',
             "may not use platform/packages/onfoot"),
            ("src/platform/packages/car/Car.cpp", '#include "platform/packages/onfoot/Character.h"\n',
             "platform/packages/car may not use platform/packages/onfoot"),
            ("src/platform/store/Disk.cpp", '#include "profile/Preferences.h"\n', "may not use profile"),
            ("src/profile/Rules.cpp", '#include "mission/LevelManager.h"\n', "profile may not use mission"),
            ("src/frontend/Shop.cpp", '#include "content/Content.h"\n', "frontend may not use content"),
            ("src/vehicles/Car.cpp", '#include "frontend/MainMenu.h"\n', "vehicles may not use frontend"),
            ("src/content/Scenes.cpp", '#include "app/scenario/Runner.h"\n', "content may not use app/scenario"),
            ("src/app/autoplay/Bot.cpp", '#include "app/scenario/Runner.h"\n', "app/autoplay may not use app/scenario"),
            ("src/app/terminal/Map.cpp", '#include "fixtures/ScenarioFixture.h"\n',
             "app/terminal may not use fixtures"),
            ("src/content/Scenes.cpp", '#include "fixtures/ScenarioFixture.h"\n', "content may not use fixtures"),
            ("src/fixtures/More.cpp", '#include "profile/Preferences.h"\n', "fixtures may not use profile"),
            ("tests/profile/ProfileTest.cpp", '#include "content/Content.h"\n',
             "a test of profile may not use content"),
            ("tests/platform/core/CoreTest.cpp", '#include "platform/packages/car/Car.h"\n',
             "a test of platform/core may not use platform/packages/car"),
            ("tests/frontend/MenuTest.cpp", '#include "app/scenario/Runner.h"\n',
             "a test of frontend may not use app/scenario"),
            ("tests/frontend/MenuTest.cpp", '#include "profile/Missing.h"\n', "names no file"),
            ("tests/frontend/MenuTest.cpp", '#include "../profile/ProfileTest.h"\n',
             "only tests/support is shared between tests"),
            ("src/platform/Loose.h", "", "is in no module"),
            ("src/platform/weather/Rain.h", "", "does not know"),
            ("src/platform/ui/Text.cpp", '#include "support/EngineFixture.h"\n', "tests/support is for tests"),
        ]
        for path, text, message in cases:
            with self.subTest(path=path, text=text):
                extra = {"tests/profile/ProfileTest.h": ""} if "ProfileTest.h" in text else {}
                problems = self.check({path: text, **extra})
                self.assertEqual(len(problems), 1, problems)
                line = text.count("\n") if text else 1
                self.assertTrue(problems[0].startswith(f"{path}:{line}: "), problems[0])
                self.assertIn(message, problems[0])

    def test_a_support_helper_counts_with_everything_it_brings_in(self):
        tree = {
            "tests/support/SceneFixture.h": '#include "support/GameFixture.h"\n#include "frontend/MainMenu.h"\n',
            "tests/profile/ShopTest.cpp": '#include <gtest/gtest.h>\n#include "support/SceneFixture.h"\n',
            "tests/frontend/ShopTest.cpp": '#include "support/SceneFixture.h"\n',
        }
        problems = self.check(tree)
        self.assertEqual(len(problems), 1, problems)
        self.assertTrue(problems[0].startswith("tests/profile/ShopTest.cpp:2: "), problems[0])
        self.assertIn('brings in "frontend/MainMenu.h" (tests/support/SceneFixture.h:2)', problems[0])

        # A helper's own includes are checked too: no scenes, no program.
        problems = self.check({"tests/support/Scenes.h": '#include "content/Content.h"\n'})
        self.assertEqual(len(problems), 1, problems)
        self.assertIn("tests/support may not use content", problems[0])


if __name__ == "__main__":
    unittest.main()
