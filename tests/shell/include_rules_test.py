#!/usr/bin/env python3
"""tools/include_rules on small trees: each case writes one file with a comment line first and
the include on line 2, and says what the check must print (nothing for an include it allows)."""
import pathlib
import subprocess
import sys
import tempfile
import unittest

TOOL = pathlib.Path(__file__).resolve().parents[2] / "tools" / "include_rules"
GAMES = ["bird", "gunman", "knife", "snake", "zigzag"]

SHARE = "what is shared belongs in kit/ or engine/"
INTERNAL = "only the engine includes it: use the module's public header"
CASES = [
    # file, include line, expected output ("" when allowed)
    ("snake/player.cpp", '#include "knife/sound.h"',
     'snake/player.cpp:2: the snake game includes the knife game\'s header "knife/sound.h"; ' + SHARE),
    ("zigzag/scenes/deep/part.h", '  #  include "gunman/fx.h"',
     'zigzag/scenes/deep/part.h:2: the zigzag game includes the gunman game\'s header "gunman/fx.h"; '
     + SHARE),
    ("kit/base.cpp", '#include "shell/hubs.h"',
     'kit/base.cpp:2: the kit includes the shell\'s header "shell/hubs.h"; ' + SHARE),
    ("kit/sound.h", '#include "knife/game2_manager.h"',
     'kit/sound.h:2: the kit includes the knife game\'s header "knife/game2_manager.h"; ' + SHARE),
    ("shell/hubs.cpp", '#include "bird/shop.h"',
     'shell/hubs.cpp:2: the shell includes the bird game\'s header "bird/shop.h"; ' + SHARE),
    ("engine/core/world.h", '#include "kit/game.h"',
     'engine/core/world.h:2: the engine includes the kit\'s header "kit/game.h"; '
     "the engine sees only itself"),
    ("kit/sound.cpp", '#include "engine/audio/internal/audio_system.h"',
     'kit/sound.cpp:2: the kit includes the engine\'s internal header '
     '"engine/audio/internal/audio_system.h"; ' + INTERNAL),
    ("gunman/scenes/gunman_parts.cpp", '#include "engine/physics2d/internal/world2d.h"',
     'gunman/scenes/gunman_parts.cpp:2: the gunman game includes the engine\'s internal header '
     '"engine/physics2d/internal/world2d.h"; ' + INTERNAL),
    ("shell/service.cpp", '#include "engine/core/internal/scheduler.h"',
     'shell/service.cpp:2: the shell includes the engine\'s internal header '
     '"engine/core/internal/scheduler.h"; ' + INTERNAL),
    # allowed
    ("engine/core/world.cpp", '#include "engine/core/internal/lifecycle.h"', ""),
    ("engine/physics2d/world2d.cpp", '#include "engine/physics/internal/common.h"', ""),
    ("snake/run.cpp", '#include "engine/core/world.h"', ""),
    ("snake/scenes/snake_scene.cpp", '#include "snake/blocks.h"', ""),
    ("snake/player.cpp", '#include "kit/audio_controller.h"', ""),
    ("snake/player.cpp", '#include "shell/service.h"', ""),
    ("bird/shop.cpp", '#include "engine/ui/ui.h"', ""),
    ("bird/shop.cpp", "#include <knife/sound.h>", ""),
    ("shell/hubs.cpp", '#include "kit/game.h"', ""),
    ("kit/game.cpp", '#include "engine/math/vec.h"', ""),
    ("knife/bridge.cpp", '// #include "snake/blocks.h" in a comment', ""),
    ("tools/thing.cpp", '#include "knife/sound.h"', ""),  # not a folder the rules cover
    ("chicken/manager.cpp", '#include "knife/sound.h"', ""),  # not one of GAMES here
]


class IncludeRules(unittest.TestCase):
    def test_cases(self):
        for file, include, expected in CASES:
            with self.subTest(file=file, include=include), tempfile.TemporaryDirectory() as tmp:
                path = pathlib.Path(tmp) / file
                path.parent.mkdir(parents=True)
                path.write_text("// a file\n" + include + "\n")
                run = subprocess.run([sys.executable, str(TOOL), tmp, *GAMES],
                                     capture_output=True, text=True)
                self.assertEqual(run.stdout.strip(), expected)
                self.assertEqual(run.returncode, 1 if expected else 0)

    def test_every_broken_include_of_a_tree_is_named(self):
        with tempfile.TemporaryDirectory() as tmp:
            for file, include, _ in CASES:
                path = pathlib.Path(tmp) / file
                path.parent.mkdir(parents=True, exist_ok=True)
                with path.open("a") as f:
                    f.write("// a file\n" + include + "\n")
            run = subprocess.run([sys.executable, str(TOOL), tmp, *GAMES],
                                 capture_output=True, text=True)
            named = sorted(line.split(":")[0] for line in run.stdout.splitlines())
            self.assertEqual(named, sorted({c[0] for c in CASES if c[2]}))
            self.assertEqual(run.returncode, 1)


if __name__ == "__main__":
    unittest.main()
