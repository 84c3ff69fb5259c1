#!/usr/bin/env python3
"""The Python package's locate beside the C++ search on the same images.

    bench/locate_bench.py [BUILD]     (BUILD: build/release by default)

Makes an 800 x 600 haystack (a grey desktop with the carried button pictures
on it, the quick-join button among them or not) and the 74 x 16 quick-join
needle, writes them as BMP files for BM_LocateBaseline (bench/locate_bench.cpp,
the C++ search with the haystack's conversion to 8 bits), and times
yunfan.locate with the same pixels as NumPy arrays: H x W x 4 blue first
(read in place, as the C++ search reads its capture), H x W x 3 red first
(PIL's layout, read in place too) and H x W x 4 red first. Prints
microseconds a call, the least of several runs of many calls each.
"""

import json
import os
import subprocess
import sys
import tempfile
import timeit

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(SOURCE, "build/release"))
os.environ.setdefault("YUNFAN_VISION_LIBRARY", os.path.join(BUILD, "capi/libyunfan-vision.so"))
sys.path.insert(0, os.path.join(SOURCE, "python"))

import numpy  # noqa: E402
from PIL import Image as PilImage  # noqa: E402

import yunfan  # noqa: E402

PICTURES = os.path.join(SOURCE, "bot/pictures")
NEEDLE = "QuickJoinTemplate.bmp"


def rgb(name):
    return numpy.asarray(PilImage.open(os.path.join(PICTURES, name)).convert("RGB"))


def desktop(with_needle):
    """A grey gradient with every carried picture placed on it in rows."""
    rows = numpy.linspace(150, 210, 600, dtype=numpy.uint8)
    image = numpy.repeat(rows[:, None, None], 800, axis=1).repeat(3, axis=2).copy()
    names = sorted(n for n in os.listdir(PICTURES) if n.endswith(".bmp"))
    if not with_needle:
        names.remove(NEEDLE)
    left, top, tallest = 10, 10, 0
    for name in names:
        picture = rgb(name)
        height, width = picture.shape[:2]
        if left + width > 790:
            left, top, tallest = 10, top + tallest + 12, 0
        if top + height > 590:
            break
        image[top:top + height, left:left + width] = picture
        left, tallest = left + width + 14, max(tallest, height)
    return image


def cpp_microseconds(haystack_path, needle_path):
    run = subprocess.run([os.path.join(BUILD, "bench/benchmarks"),
                          "--benchmark_filter=BM_LocateBaseline$", "--benchmark_format=json",
                          "--benchmark_repetitions=7"],
                         capture_output=True, text=True, check=True,
                         env=dict(os.environ, YF_LOCATE_HAYSTACK=haystack_path,
                                  YF_LOCATE_NEEDLE=needle_path))
    results = json.loads(run.stdout)["benchmarks"]
    # The least of the runs, as the Python side takes its least.
    return min(r["real_time"] for r in results if r.get("run_type") == "iteration")


def python_microseconds(call, number=200, repeat=7):
    return min(timeit.repeat(call, number=number, repeat=repeat)) / number * 1e6


def main():
    needle = rgb(NEEDLE)
    rows = []
    with tempfile.TemporaryDirectory() as folder:
        needle_path = os.path.join(folder, "needle.bmp")
        PilImage.fromarray(needle).save(needle_path)
        for present in (False, True):
            haystack = desktop(present)
            haystack_path = os.path.join(folder, "haystack.bmp")
            PilImage.fromarray(haystack).save(haystack_path)
            bgra = numpy.ascontiguousarray(numpy.dstack(
                [haystack[:, :, ::-1], numpy.zeros((600, 800), numpy.uint8)]))
            rgba = numpy.dstack([haystack, numpy.full((600, 800), 255, numpy.uint8)])
            needle_bgra = yunfan.Image.from_array(
                numpy.ascontiguousarray(needle[:, :, ::-1]), order="BGR")
            found = yunfan.locate(needle, haystack)
            assert (found is not None) == present, found
            layouts = [
                ("H x W x 4, blue first", lambda: yunfan.locate(
                    needle_bgra, yunfan.Image.from_array(bgra, order="BGR", copy=False))),
                ("H x W x 3, red first", lambda: yunfan.locate(needle, haystack)),
                ("H x W x 4, red first", lambda: yunfan.locate(needle, rgba)),
            ]
            # Timed in turn, several times, the least of each kept: load from
            # elsewhere then falls on both alike.
            cpp, python = float("inf"), [float("inf")] * len(layouts)
            for _ in range(3):
                cpp = min(cpp, cpp_microseconds(haystack_path, needle_path))
                python = [min(least, python_microseconds(call))
                          for least, (_, call) in zip(python, layouts)]
            for (name, _), least in zip(layouts, python):
                rows.append((present, name, cpp, least))
    print("needle 74 x 16 in an 800 x 600 haystack; microseconds a call")
    print("%-8s %-24s %8s %8s %8s" % ("needle", "NumPy haystack", "C++", "Python", "extra"))
    for present, name, cpp, python in rows:
        print("%-8s %-24s %8.1f %8.1f %+8.1f" % ("present" if present else "absent", name, cpp,
                                                 python, python - cpp))


if __name__ == "__main__":
    main()
