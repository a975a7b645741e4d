"""What the build checks' own tests share: a small tree written from a table of files, the
check run over it, and the broken trees that must each fail naming what broke."""

import subprocess
import sys
import tempfile
import textwrap
import unittest
from pathlib import Path


def write_tree(root, files, dedent=False):
    """Writes each file of `files` (relative name -> text) below `root`, its text dedented
    when `dedent` is set."""
    for name, text in files.items():
        path = Path(root) / name
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(textwrap.dedent(text) if dedent else text, encoding="utf-8")


def completed(check, *args):
    """The check script `check` run with `args`, its output captured."""
    return subprocess.run([sys.executable, str(check), *(str(a) for a in args)],
                          capture_output=True, text=True)


def run(check, *args):
    """The check script `check` run with `args`: its exit status and its output."""
    done = completed(check, *args)
    return done.returncode, done.stdout + done.stderr


class TreeCheck(unittest.TestCase):
    """A check's test over GOOD, a tree that keeps every rule (relative name -> text)."""

    CHECK = None
    GOOD = {}
    DEDENT = False

    def arguments(self, root):
        """What the check is given for the tree at `root`."""
        return [root]

    def check(self, changes):
        """Runs the check on GOOD with `changes` (None deletes a file): status and output."""
        with tempfile.TemporaryDirectory() as folder:
            root = Path(folder)
            files = dict(self.GOOD)
            for name, text in changes.items():
                if text is None:
                    files.pop(name)
                else:
                    files[name] = text
            write_tree(root, files, self.DEDENT)
            return run(self.CHECK, *self.arguments(root))

    def assert_each_fails_naming(self, cases):
        """Each case (title, changes, texts) fails, its output holding every one of texts."""
        for title, changes, named in cases:
            with self.subTest(title):
                status, out = self.check(changes)
                self.assertNotEqual(status, 0, out)
                for text in named:
                    self.assertIn(text, out)
