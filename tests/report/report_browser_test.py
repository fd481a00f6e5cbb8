"""zomi-compare --report pages loaded in headless Chromium with the network off: a pair, a batch
and a video. Each page loads without a console error and without a request leaving the file, every
number its DOM shows equals the JSON output's, its screenshot is not blank, and a good coding's page
looks different from a bad one's; the batch table sorts and the rate-quality curve has one point per
coding at the coded file's size; the video's curve marks its minimum and shows its worst frames.

Usage: report_browser_test.py ZOMI_COMPARE SAMPLE_DIR
"""
import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from chromium_driver import Browser  # noqa: E402

COMPARE = SAMPLE_DIR = None
SIDE = 256


def run(args, cwd, status=0):
    done = subprocess.run([COMPARE] + args, cwd=cwd, capture_output=True, text=True)
    if done.returncode != status:
        raise AssertionError("zomi-compare %s: status %d\n%s" % (args, done.returncode, done.stderr))
    return done.stdout


def json_at(document, path):
    value = document
    for part in path.split("."):
        value = value[int(part)] if isinstance(value, list) else value[part]
    return value


def pixels(png, work):
    """The RGB bytes of a PNG, through ImageMagick."""
    name = os.path.join(work, "shot.png")
    with open(name, "wb") as f:
        f.write(png)
    return subprocess.run(["convert", name, "rgb:-"], check=True, capture_output=True).stdout


READ_PAGE = """JSON.stringify({
  kind: document.body.dataset.kind,
  embedded: document.getElementById("zomi-json").textContent,
  numbers: Array.from(document.querySelectorAll("[data-json]")).map(
      e => [e.dataset.json, e.dataset.value, e.dataset.format, e.textContent]),
  sources: Array.from(document.querySelectorAll("[src],[href]")).map(
      e => e.getAttribute("src") || e.getAttribute("href")),
  stage: (() => { const s = document.querySelector(".stage"); if (!s) return null;
                  const r = s.getBoundingClientRect();
                  return [r.left + scrollX, r.top + scrollY, r.width, r.height]; })()
})"""


class Pages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.work = cls.temp.name
        with open(os.path.join(SAMPLE_DIR, "astronaut.raw"), "rb") as f:
            reference = f.read()
        cls.sample = reference
        with open(os.path.join(cls.work, "ref.pgm"), "wb") as f:
            f.write(b"P5 %d %d 255\n" % (SIDE, SIDE) + reference)
        cls.qualities = (10, 30, 50, 90)
        for q in cls.qualities:
            jpeg = subprocess.run(["cjpeg", "-grayscale", "-quality", str(q), os.path.join(cls.work, "ref.pgm")],
                                  check=True, capture_output=True).stdout
            with open(os.path.join(cls.work, "q%d.jpg" % q), "wb") as f:
                f.write(jpeg)
        cls.make_video()
        cls.browser = Browser().__enter__()

    @classmethod
    def tearDownClass(cls):
        cls.browser.__exit__(None, None, None)
        cls.temp.cleanup()

    @classmethod
    def make_video(cls):
        """Two 24-frame 64 x 64 Y4M clips: crops of the sample walking across it, and the same with
        a distortion that grows and then falls (worst at frame 17)."""
        rows = [cls.sample[r * SIDE:(r + 1) * SIDE] for r in range(SIDE)]
        header = b"YUV4MPEG2 W64 H64 F25:1 Ip A1:1 Cmono\n"
        reference, coded = [header], [header]
        for t in range(24):
            frame = bytearray(b"".join(rows[40 + r][60 + 4 * t:124 + 4 * t] for r in range(64)))
            strength = 40 - 2 * abs(t - 16)
            noisy = bytearray(frame)
            for i in range(0, len(noisy), 3):
                noisy[i] = max(0, min(255, noisy[i] + (strength if (i // 3) % 2 else -strength)))
            reference += [b"FRAME\n", bytes(frame)]
            coded += [b"FRAME\n", bytes(noisy)]
        for name, parts in (("ref.y4m", reference), ("coded.y4m", coded)):
            with open(os.path.join(cls.work, name), "wb") as f:
                f.write(b"".join(parts))

    def page(self, args, name, kind, status=0):
        """Writes a report, loads it and checks what every page must satisfy; returns what was read."""
        output = json.loads(run(["--json", "--report", name] + args, self.work, status))
        seconds, url = self.browser.load(os.path.join(self.work, name))
        self.assertEqual(self.browser.errors(), [])
        leaving = [u for u in self.browser.requests() if u != url and not u.startswith("data:")]
        self.assertEqual(leaving, [])
        page = json.loads(self.browser.evaluate(READ_PAGE))
        self.assertEqual(page["kind"], kind)
        self.assertTrue(all(s.startswith("data:") or s.startswith("#") for s in page["sources"]), page["sources"])
        self.assertEqual(json.loads(page["embedded"]), output)
        for path, value, form, text in page["numbers"]:
            expected = json_at(output, path)
            self.assertEqual(json.loads(value), expected, path)
            self.assertEqual(text.strip(), form % expected, path)
        shot = pixels(self.browser.screenshot(), self.work)
        self.assertGreater(len(shot) - shot.count(b"\xff"), len(shot) // 20, "the screenshot is (almost) blank")
        return output, page, shot

    def test_driver_sees_faults(self):
        """The checks above can fail: a page that fetches from the network and logs an error."""
        name = os.path.join(self.work, "faulty.html")
        with open(name, "w") as f:
            f.write('<!DOCTYPE html><html><body><img src="http://example.invalid/x.png">'
                    '<script>console.error("fault"); notDefined();</script></body></html>')
        _, url = self.browser.load(name)
        self.assertEqual([u for u in self.browser.requests() if u != url], ["http://example.invalid/x.png"])
        errors = self.browser.errors()
        self.assertTrue(any(e.startswith("console:") for e in errors), errors)
        self.assertTrue(any(e.startswith("exception:") for e in errors), errors)

    def test_pair(self):
        shots = {}
        for q in (10, 90):
            output, page, shot = self.page(["ref.pgm", "q%d.jpg" % q], "pair%d.html" % q, "pair")
            shown = {p for p, _, _, _ in page["numbers"]}
            self.assertTrue({"results.0.score"} | {"results.0.%s.%d" % (w, k) for w in ("factors", "weighted") for k in range(5)} <= shown)
            # The warnings list names exactly the weighted factors the JSON marks out of range.
            warned = len(re.findall(r"outside its design range", self.browser.evaluate(
                "document.querySelector('.warnings') ? document.querySelector('.warnings').textContent : ''")))
            self.assertEqual(warned, len(output["results"][0]["out_of_range"]))
            shots[q] = (shot, pixels(self.browser.screenshot(page["stage"]), self.work))
        self.assertNotEqual(shots[10][0], shots[90][0])
        self.assertNotEqual(shots[10][1], shots[90][1], "the picture and map viewer looks the same for both codings")

    def test_batch(self):
        coded = ["q%d.jpg" % q for q in self.qualities]
        # A pair that cannot be scored keeps its row, with its message.
        output, page, _ = self.page(["ref.pgm"] + coded + ["missing.jpg"], "batch.html", "batch", status=1)
        self.assertEqual(len(output["results"]), len(coded) + 1)
        failed = self.browser.evaluate("document.querySelectorAll('#pairs tbody tr')[%d].textContent" % len(coded))
        self.assertIn(output["results"][-1]["error"], failed)
        output["results"].pop()
        # The rate-quality curve: one point per coding, at its file's size.
        points = json.loads(self.browser.evaluate(
            "JSON.stringify(Array.from(document.querySelectorAll('#rate .rate-point')).map(p => [+p.dataset.pair, +p.dataset.bytes]))"))
        self.assertEqual(sorted(points), [[i, os.path.getsize(os.path.join(self.work, c))] for i, c in enumerate(coded)])
        # Sorting the table by score puts the lowest first, then the highest after a second click.
        read_scores = ("JSON.stringify(Array.from(document.querySelectorAll('#pairs tbody tr')).map("
                       "r => r.cells[4].dataset.sort === '' ? null : Number(r.cells[4].dataset.sort)))")
        scores = [r["score"] for r in output["results"]]
        # The failed pair has no score: it stays last either way.
        self.browser.evaluate("document.querySelectorAll('#pairs th')[4].click()")
        self.assertEqual(json.loads(self.browser.evaluate(read_scores)), sorted(scores) + [None])
        self.browser.evaluate("document.querySelectorAll('#pairs th')[4].click()")
        self.assertEqual(json.loads(self.browser.evaluate(read_scores)), sorted(scores, reverse=True) + [None])
        self.assertEqual(self.browser.evaluate("document.querySelectorAll('#pairs img.thumb').length"), len(coded))
        self.assertEqual(self.browser.errors(), [])

    def test_video(self):
        output, page, _ = self.page(["ref.y4m", "coded.y4m"], "video.html", "video")
        result = output["results"][0]
        shown = {p for p, _, _, _ in page["numbers"]}
        self.assertTrue({"results.0.mean.score", "results.0.minimum.score", "results.0.minimum.frame"} <= shown)
        frames = self.browser.evaluate("Array.from(document.querySelectorAll('section h3')).map(h => h.textContent)")
        worst = sorted(sorted(range(len(result["frames"])), key=lambda f: result["frames"][f]["score"])[:3])
        self.assertEqual([f for f in frames if f.startswith("Frame ")], ["Frame %d" % (f + 1) for f in worst])
        self.assertIn(result["minimum"]["frame"] - 1, worst)
        self.assertEqual(self.browser.evaluate("document.querySelectorAll('svg.curve circle.marked').length"), 3)


if __name__ == "__main__":
    COMPARE, SAMPLE_DIR = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    unittest.main(argv=sys.argv[:1], verbosity=2)
