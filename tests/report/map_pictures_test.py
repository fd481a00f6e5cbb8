"""zomi-compare's heatmap and composite files as a person uses them: on the fixed scales the
maps of a JPEG at quality 10 are brighter than at quality 90, each file's recorded scale and the
composite's bar values are the ones the manual page documents, the overlay shows the reference
where a map is zero, and a video gets map files for its lowest-scoring frames only unless all are
asked for.

Usage: map_pictures_test.py ZOMI_COMPARE SAMPLE_DIR MANUAL_PAGE
"""
import json
import os
import re
import struct
import subprocess
import sys
import tempfile
import unittest

COMPARE = SAMPLE_DIR = MANUAL = None
SIDE = 256


def png_texts(name):
    with open(name, "rb") as f:
        data = f.read()
    texts, at = {}, 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"tEXt":
            key, value = data[at + 8:at + 8 + length].split(b"\0", 1)
            texts[key.decode()] = value.decode()
        at += 12 + length
    return texts


def rgb(name):
    return subprocess.run(["convert", name, "rgb:-"], check=True, capture_output=True).stdout


def documented_bar_values():
    """The bar values of factors 1 to 5 from the manual page's HEATMAPS section."""
    with open(MANUAL) as f:
        page = f.read()
    values = re.findall(r"^\.B factor (\d)\n.*?bar values: ([0-9. ]+)$", page, re.M | re.S)
    return {int(k): v.split() for k, v in values}


class MapPictures(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.temp = tempfile.TemporaryDirectory()
        cls.work = cls.temp.name
        with open(os.path.join(SAMPLE_DIR, "astronaut.raw"), "rb") as f:
            cls.reference = f.read()
        with open(os.path.join(cls.work, "ref.pgm"), "wb") as f:
            f.write(b"P5 %d %d 255\n" % (SIDE, SIDE) + cls.reference)
        for q in (10, 90):
            jpeg = subprocess.run(["cjpeg", "-grayscale", "-quality", str(q), os.path.join(cls.work, "ref.pgm")],
                                  check=True, capture_output=True).stdout
            with open(os.path.join(cls.work, "q%d.jpg" % q), "wb") as f:
                f.write(jpeg)

    @classmethod
    def tearDownClass(cls):
        cls.temp.cleanup()

    def run_compare(self, args):
        done = subprocess.run([COMPARE] + args, cwd=self.work, capture_output=True, text=True)
        self.assertEqual(done.returncode, 0, done.stderr)
        return done.stdout

    def path(self, name):
        return os.path.join(self.work, name)

    def test_quality_10_maps_are_brighter_than_quality_90(self):
        brightness = {}
        for q in (10, 90):
            self.run_compare(["--heatmap", "q%d" % q, "ref.pgm", "q%d.jpg" % q])
            for k in range(1, 6):
                pixels = rgb(self.path("q%d.factor%d.png" % (q, k)))
                # Luma of the colour map rises from its dark to its bright end.
                brightness[q, k] = sum(0.299 * pixels[i] + 0.587 * pixels[i + 1] + 0.114 * pixels[i + 2]
                                       for i in range(0, len(pixels), 3)) / (len(pixels) // 3)
        for k in range(1, 6):
            self.assertGreater(brightness[10, k], brightness[90, k] + 2, "factor %d: %s" % (k, brightness))

    def test_scales_and_bar_values_are_the_documented_ones(self):
        documented = documented_bar_values()
        self.assertEqual(sorted(documented), [1, 2, 3, 4, 5])
        self.run_compare(["--heatmap", "maps", "--composite", "all", "ref.pgm", "q10.jpg"])
        composite = png_texts(self.path("all.png"))
        self.assertEqual(composite["Scale"], "fixed")
        output = json.loads(self.run_compare(["--json", "ref.pgm", "q10.jpg"]))
        self.assertEqual(float(composite["Score"]), output["results"][0]["score"])
        for k in range(1, 6):
            self.assertEqual(composite["Scale%d" % k].split(), documented[k], k)
            texts = png_texts(self.path("maps.factor%d.png" % k))
            self.assertEqual(texts["Scale"], "fixed")
            self.assertEqual(texts["ScaleLabels"].split(), documented[k], k)
            self.assertEqual(float(texts["ScaleLow"]), 0.0)
            self.assertEqual(float(texts["ScaleHigh"]), float(documented[k][-1]))
        # Stretched, the bars run from each map's own minimum to its maximum.
        self.run_compare(["--composite", "stretched", "--heatmap-scale", "stretch", "ref.pgm", "q10.jpg"])
        stretched = png_texts(self.path("stretched.png"))
        self.assertEqual(stretched["Scale"], "stretch")
        self.assertNotEqual(stretched["Scale1"].split(), documented[1])

    def test_overlay_shows_the_reference_where_the_map_is_zero(self):
        # A coded picture equal to the reference but for one 16 x 16 block: factor 5's map is zero far from it.
        coded = bytearray(self.reference)
        for r in range(8, 24):
            for c in range(8, 24):
                coded[r * SIDE + c] = 255 - coded[r * SIDE + c]
        with open(self.path("one_block.pgm"), "wb") as f:
            f.write(b"P5 %d %d 255\n" % (SIDE, SIDE) + bytes(coded))
        self.run_compare(["--heatmap", "over", "--overlay", "ref.pgm", "one_block.pgm"])
        self.run_compare(["--heatmap", "alone", "ref.pgm", "one_block.pgm"])
        over, alone = rgb(self.path("over.factor5.png")), rgb(self.path("alone.factor5.png"))
        far = (200 * SIDE + 200) * 3
        grey = self.reference[200 * SIDE + 200]
        self.assertEqual(over[far:far + 3], bytes([grey] * 3))
        self.assertEqual(alone[far:far + 3], b"\x44\x01\x54")  # the colour map's dark end
        self.assertNotEqual(over[(16 * SIDE + 16) * 3:(16 * SIDE + 16) * 3 + 3], bytes([self.reference[16 * SIDE + 16]] * 3))

    def test_a_video_gets_maps_of_its_lowest_scoring_frames(self):
        side, count = 32, 8
        frames_ref, frames_coded = [], []
        for t in range(count):
            frame = bytes(self.reference[(40 + r) * SIDE + 60 + 3 * t:(40 + r) * SIDE + 60 + 3 * t + side][i]
                          for r in range(side) for i in range(side))
            step = [2, 4, 30, 6, 8, 40, 3, 20][t]  # frames 6, 3 and 8 are the worst
            frames_ref.append(frame)
            frames_coded.append(bytes(v - v % step for v in frame))
        for name, frames in (("ref.y4m", frames_ref), ("coded.y4m", frames_coded)):
            with open(self.path(name), "wb") as f:
                f.write(b"YUV4MPEG2 W%d H%d F25:1 Cmono\n" % (side, side) + b"".join(b"FRAME\n" + fr for fr in frames))
        output = json.loads(self.run_compare(["--json", "--composite", "worst", "ref.y4m", "coded.y4m"]))
        scores = [f["score"] for f in output["results"][0]["frames"]]
        worst = sorted(sorted(range(count), key=lambda f: scores[f])[:3])
        written = sorted(n for n in os.listdir(self.work) if n.startswith("worst."))
        self.assertEqual(written, sorted("worst.frame%d.png" % (f + 1) for f in worst))
        self.assertEqual(worst, [2, 5, 7])
        self.run_compare(["--heatmap", "every", "--map-frames", "all", "ref.y4m", "coded.y4m"])
        self.assertEqual(len([n for n in os.listdir(self.work) if n.startswith("every.frame")]), 5 * count)

    def test_a_file_that_cannot_be_written_fails_the_run_with_its_name(self):
        for option, name in (("--report", "no/such/folder/r.html"), ("--composite", "no/such/folder/c"),
                             ("--heatmap", "no/such/folder/h")):
            done = subprocess.run([COMPARE, option, name, "ref.pgm", "q10.jpg"], cwd=self.work, capture_output=True, text=True)
            self.assertEqual(done.returncode, 1, option)
            self.assertRegex(done.stderr, r"zomi-compare: cannot write no/such/folder/[rch][.a-z0-9]*: No such file or directory")
        self.assertFalse(os.path.exists(self.path("no")))

    def test_bad_option_values_are_refused(self):
        for args, message in ((["--heatmap-scale", "log"], "--heatmap-scale takes fixed or stretch, not log"),
                              (["--map-frames", "0"], "--map-frames takes a whole number from 1 to 1000000 or all, not 0"),
                              (["--report-pairs", "x"], "--report-pairs takes a whole number from 1 to 1000000 or all, not x"),
                              (["--overlay"], "--overlay needs --heatmap, --composite or --report")):
            done = subprocess.run([COMPARE] + args + ["ref.pgm", "q10.jpg"], cwd=self.work, capture_output=True, text=True)
            self.assertEqual(done.returncode, 2, args)
            self.assertEqual(done.stderr.splitlines()[0], "zomi-compare: " + message)


if __name__ == "__main__":
    COMPARE, SAMPLE_DIR, MANUAL = (os.path.abspath(a) for a in sys.argv[1:4])
    unittest.main(argv=sys.argv[:1], verbosity=2)
