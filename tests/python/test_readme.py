"""README's Python example, run from the top of the source tree, prints what README shows."""

import os
import re
import subprocess
import sys

from conftest import SOURCE_DIR


def example_blocks():
    with open(os.path.join(SOURCE_DIR, "README.md")) as readme:
        text = readme.read()
    section = re.search(r"<!-- PYTHON-EXAMPLE-BEGIN -->\n(.*?)<!-- PYTHON-EXAMPLE-END -->", text, re.S)
    assert section, "README has no Python example between its markers"
    blocks = re.findall(r"```(\w*)\n(.*?)```", section.group(1), re.S)
    assert [language for language, _ in blocks] == ["python", ""]
    return blocks[0][1], blocks[1][1]


def test_readme_example_prints_what_readme_shows():
    code, shown = example_blocks()
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True, cwd=SOURCE_DIR)
    assert run.returncode == 0, run.stderr
    assert run.stdout == shown
