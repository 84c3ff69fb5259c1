#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz harnesses into fuzz/corpus/NAME.

Seeds are the BMP files of the decoder tests, the picture files
tests/make_test_pictures.sh makes (with ImageMagick), and fixed pseudo-random
bytes for the harnesses that draw their images from the input. Running it
again gives the same files; every other input (the findings, finding-*, and
what `scripts/fuzz --keep` merged in) is kept.
"""
import random
import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

ROOT = Path(__file__).resolve().parent.parent
CORPUS = ROOT / "fuzz" / "corpus"
BMP_GOOD = sorted((ROOT / "tests" / "data" / "bmp" / "good").glob("*.bmp"))
BMP_MALFORMED = sorted((ROOT / "tests" / "data" / "bmp" / "malformed").glob("*.bmp"))


def fresh(name):
    folder = CORPUS / name
    folder.mkdir(parents=True, exist_ok=True)
    for seed in folder.glob("seed-*"):
        seed.unlink()
    return folder


def write(folder, name, data):
    (folder / f"seed-{name}").write_bytes(bytes(data))


def random_seeds(name, rng, count, low, high):
    folder = fresh(name)
    for i in range(count):
        write(folder, f"random-{i:02}", rng.randbytes(rng.randint(low, high)))


def picture_files():
    with tempfile.TemporaryDirectory() as scratch:
        subprocess.run([str(ROOT / "tests" / "make_test_pictures.sh"), scratch], check=True)
        return {p.name: p.read_bytes() for p in sorted(Path(scratch).iterdir())
                if p.suffix in (".png", ".jpg", ".gif")}


def main():
    rng = random.Random(20240613)

    folder = fresh("bmp_decoder")
    for path in BMP_GOOD + BMP_MALFORMED:
        write(folder, path.name, path.read_bytes())

    # One byte n, n bytes of operations, then the file.
    folder = fresh("bitmap_ops")
    for path in BMP_GOOD:
        program = rng.randbytes(rng.randint(4, 24))
        write(folder, path.name, bytes([len(program)]) + program + path.read_bytes())

    folder = fresh("picture_bytes")
    for name, data in picture_files().items():
        write(folder, name, data)
    for path in BMP_GOOD[::6]:
        write(folder, path.name, path.read_bytes())

    # Read from the end: background given (0), its value (7), a BMP file (1).
    folder = fresh("colour_pattern_build")
    for path in BMP_GOOD[::4]:
        write(folder, path.name, path.read_bytes() + bytes([1, 7, 0]))
    for i in range(8):
        write(folder, f"random-{i:02}", rng.randbytes(rng.randint(20, 600)))

    random_seeds("text_pattern_build", rng, 8, 8, 1200)
    random_seeds("template_search", rng, 12, 16, 1500)
    random_seeds("colour_search", rng, 10, 16, 800)
    random_seeds("byte_search", rng, 10, 16, 400)
    random_seeds("text_search", rng, 12, 16, 1500)
    random_seeds("colour_pattern_search", rng, 12, 16, 1500)
    random_seeds("near_search", rng, 12, 16, 1500)
    return 0


if __name__ == "__main__":
    sys.exit(main())
