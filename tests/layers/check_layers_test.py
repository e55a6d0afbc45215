#!/usr/bin/env python3
"""The layer check on small trees: what it lets through and what it reports."""

import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402


def tree(files):
    """A temporary source tree holding `files` ({relative path: text})."""
    root = tempfile.TemporaryDirectory()
    for rel, text in files.items():
        path = os.path.join(root.name, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
    return root


class IncludeTest(unittest.TestCase):
    CASES = [
        # (file, include, what the fault says, or None when allowed)
        ("board/a.cpp", "board/b.hpp", None),
        ("board/a.cpp", "core/grid.hpp", None),
        ("board/a.cpp", "assets/balls.hpp", None),
        ("board/a.cpp", "engine/prefs/prefs.hpp", None),
        ("app/main.cpp", "engine/sdl/sdl_application.hpp", None),
        ("engine/web/loop.cpp", "engine/sdl/window.hpp", None),
        ("scene/wiring.cpp", "ui/canvas.hpp", None),
        ("ui/a.cpp", "services/b.hpp", None),
        ("board/a.cpp", "flow/score_manager.hpp", "points up"),
        ("persistence/save.cpp", "board/colored_ball.hpp", "points up"),
        ("engine/scene.cpp", "common/x.hpp", "points up"),
        ("services/a.cpp", "ui/screen_stack_controller.hpp", "points up"),
        ("ui/a.hpp", "scene/art.hpp", "points up"),
        ("audio/a.cpp", "pools/pool_manager.hpp", "points up"),
        ("flow/a.cpp", "pools/pool_manager.hpp", "one layer"),
        ("core/a.cpp", "assets/palette.hpp", "one layer"),
        ("engine/prefs/a.cpp", "engine/sdl/b.hpp", "backend"),
        ("scene/a.cpp", "engine/sdl/b.hpp", "backend"),
        ("board/a.cpp", "tests/support/x.hpp", "never includes tests"),
    ]

    def test_each_include_is_judged_by_the_order(self):
        for rel, target, fault in self.CASES:
            with self.subTest(file=rel, include=target):
                root = tree({rel: f'#include "{target}"\n'})
                with root:
                    faults = check_layers.check(root.name)
                if fault is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(f"{rel}:1:", faults[0])
                    self.assertIn(fault, faults[0])

    def test_angle_brackets_and_spaces_count_and_system_headers_do_not(self):
        root = tree({"board/a.cpp": "#include <vector>\n#include <string>\n"
                                    "  #  include <flow/x.hpp>\n#include \"lodepng.h\"\n"})
        with root:
            faults = check_layers.check(root.name)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("board/a.cpp:3:", faults[0])

    def test_a_folder_outside_the_order_must_be_placed(self):
        root = tree({"gadgets/a.cpp": '#include "engine/x.hpp"\n'})
        with root:
            faults = check_layers.check(root.name)
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("no place in the layer order", faults[0])


class CMakeTest(unittest.TestCase):
    def check(self, files):
        root = tree(files)
        with root:
            return check_layers.check(root.name)

    def test_a_library_linking_down_passes(self):
        self.assertEqual(self.check({
            "common/CMakeLists.txt": "colorballs_library(cb_common SOURCES a.cpp)\n",
            "board/CMakeLists.txt": "colorballs_library(cb_board\n  SOURCES a.cpp\n"
                                    "  DEPS\n    cb_common\n)\n",
        }), [])

    def test_a_library_linking_up_is_reported(self):
        faults = self.check({
            "flow/CMakeLists.txt": "colorballs_library(cb_flow SOURCES a.cpp)\n",
            "board/CMakeLists.txt": "colorballs_library(cb_board\n  SOURCES a.cpp\n"
                                    "  DEPS\n    cb_flow  # the score\n)\n",
        })
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("board/CMakeLists.txt:4: board links cb_flow (flow)", faults[0])

    def test_a_link_on_the_line_that_makes_the_library_counts(self):
        faults = self.check({
            "ui/CMakeLists.txt": "colorballs_library(cb_ui SOURCES a.cpp)\n",
            "services/CMakeLists.txt": "colorballs_library(cb_services SOURCES a.cpp DEPS cb_ui)\n",
        })
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("services links cb_ui (ui)", faults[0])

    def test_a_link_to_a_test_library_is_reported(self):
        faults = self.check({
            "board/CMakeLists.txt":
                "colorballs_library(cb_board SOURCES a.cpp DEPS cb_test_process)\n",
        })
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("links cb_test_process, which no game folder makes", faults[0])

    def test_a_library_building_another_folders_source_is_reported(self):
        faults = self.check({
            "flow/CMakeLists.txt": "colorballs_library(cb_flow\n  SOURCES\n    a.cpp\n"
                                   "    ${PROJECT_SOURCE_DIR}/persistence/save.cpp\n)\n",
        })
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("flow/CMakeLists.txt:4: builds a source of persistence", faults[0])

    def test_the_engine_libraries_may_share_files(self):
        self.assertEqual(self.check({
            "engine/sdl/CMakeLists.txt":
                "list(APPEND s ${PROJECT_SOURCE_DIR}/engine/web/font.cpp)\n",
        }), [])


if __name__ == "__main__":
    unittest.main()
