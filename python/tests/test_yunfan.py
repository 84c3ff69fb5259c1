"""The Python package over the C interface: each shape of input, each
function's miss and refusals, and locate_all beside yfvision find-all."""

import io
import os
import re
import subprocess
import sys
import time

import numpy
import pytest
from PIL import Image as PilImage

import yunfan
import yunfan._images

# A haystack of many colours with a needle cut from it twice: at (120, 20)
# and at (30, 90). Read top row first, (120, 20) comes first; the library's
# own order (lowest first) gives (30, 90).
NEEDLE_PLACE = (120, 20)
COPY_PLACE = (30, 90)
NEEDLE_SIZE = (14, 9)


def make_pictures():
    noise = numpy.random.default_rng(5).integers(0, 256, (150, 200, 3), dtype=numpy.uint8)
    left, top = NEEDLE_PLACE
    width, height = NEEDLE_SIZE
    needle = noise[top:top + height, left:left + width].copy()
    noise[COPY_PLACE[1]:COPY_PLACE[1] + height, COPY_PLACE[0]:COPY_PLACE[0] + width] = needle
    return noise, needle


HAYSTACK, NEEDLE = make_pictures()
FIRST = yunfan.Box(NEEDLE_PLACE[0], NEEDLE_PLACE[1], *NEEDLE_SIZE)
SECOND = yunfan.Box(COPY_PLACE[0], COPY_PLACE[1], *NEEDLE_SIZE)


def png_bytes(array):
    out = io.BytesIO()
    PilImage.fromarray(array).save(out, "PNG")
    return out.getvalue()


def as_path(array, tmp_path, name):
    path = tmp_path / name
    PilImage.fromarray(array).save(path)
    return str(path)


# Each way a caller may hand over an image, of an RGB array.
SHAPES = {
    "path": lambda array, tmp: as_path(array, tmp, "picture.png"),
    "bmp path": lambda array, tmp: as_path(array, tmp, "picture.bmp"),
    "bytes": lambda array, tmp: png_bytes(array),
    "PIL": lambda array, tmp: PilImage.fromarray(array),
    "PIL RGBA": lambda array, tmp: PilImage.fromarray(array).convert("RGBA"),
    "array": lambda array, tmp: array,
    "array RGBA": lambda array, tmp: numpy.dstack(
        [array, numpy.full(array.shape[:2], 255, numpy.uint8)]),
    "array, rows apart": lambda array, tmp: numpy.pad(array, ((0, 0), (0, 3), (0, 0)))[:, :-3],
    "array, Fortran order": lambda array, tmp: numpy.asfortranarray(array),
    "yunfan.Image": lambda array, tmp: yunfan.Image.from_array(array),
    "yunfan.Image BGR": lambda array, tmp: yunfan.Image.from_array(
        numpy.ascontiguousarray(array[:, :, ::-1]), order="BGR"),
}


@pytest.mark.parametrize("shape", SHAPES)
def test_each_shape_of_input_is_found_alike(shape, tmp_path):
    (tmp_path / "n").mkdir()
    (tmp_path / "h").mkdir()
    needle = SHAPES[shape](NEEDLE, tmp_path / "n")
    haystack = SHAPES[shape](HAYSTACK, tmp_path / "h")
    assert yunfan.locate(needle, haystack) == FIRST
    assert list(yunfan.locate_all(needle, haystack)) == [FIRST, SECOND]
    assert yunfan.locate(needle, HAYSTACK) == FIRST
    assert yunfan.locate(NEEDLE, haystack) == FIRST


def test_a_miss_is_none_never_an_exception():
    changed = NEEDLE.copy()
    changed[0, 0] = 255 - changed[0, 0]
    assert yunfan.locate(changed, HAYSTACK) is None
    assert list(yunfan.locate_all(changed, HAYSTACK)) == []
    assert yunfan.locate(HAYSTACK, NEEDLE) is None  # larger than the image
    assert yunfan.locate(changed, HAYSTACK, tolerance=0) is None


def test_the_near_options_find_a_copy_a_little_off():
    off = numpy.where(NEEDLE < 128, NEEDLE + 9, NEEDLE - 9).astype(numpy.uint8)
    assert yunfan.locate(off, HAYSTACK) is None
    assert yunfan.locate(off, HAYSTACK, tolerance=16) in (FIRST, SECOND)
    assert list(yunfan.locate_all(off, HAYSTACK, tolerance=16, scale=[100])) == [FIRST, SECOND]
    assert yunfan.locate(off, HAYSTACK, tolerance=4) is None
    partly = NEEDLE.copy()
    partly[:3] = 255 - partly[:3]  # a third of the pixels unlike
    assert yunfan.locate(partly, HAYSTACK, tolerance=4, share=40) in (FIRST, SECOND)
    assert yunfan.locate(partly, HAYSTACK, tolerance=4, share=10) is None


@pytest.mark.parametrize("box, middle", [((10, 20, 5, 7), (12, 23)), ((0, 0, 4, 4), (2, 2)),
                                         ((3, 4, 1, 1), (3, 4)), ((7, 9, 74, 16), (44, 17))])
def test_center_is_pyscreezes(box, middle):
    assert yunfan.center(box) == middle
    assert yunfan.center(yunfan.Box(*box)).x == middle[0]


def test_refusals_raise_the_librarys_reason(tmp_path):
    refusals = [
        (lambda: yunfan.locate(str(tmp_path / "none.png"), HAYSTACK), "none.png: cannot read"),
        (lambda: yunfan.locate(b"not a picture at all", HAYSTACK),
         "picture: not a BMP, PNG, JPEG or GIF file that can be decoded"),
        (lambda: yunfan.locate(NEEDLE, HAYSTACK, tolerance=300), "near search: "),
        (lambda: yunfan.locate(NEEDLE, HAYSTACK, tolerance=8, share=60), "near search: "),
        (lambda: yunfan.locate(NEEDLE, HAYSTACK, tolerance=8, scale=250), "near search: "),
        (lambda: yunfan.locate(numpy.zeros((8, 8, 3), numpy.uint8), HAYSTACK, tolerance=8),
         "near search: "),
        (lambda: yunfan.click(0, 1, 1), "window: 0 names no window"),
        (lambda: yunfan.click(1, 1, 1, button=9), "button: must be 1 to 5, not 9"),
        (lambda: yunfan.Image.from_screen((0, 0, -1, 4)), "capture: width and height must be"),
    ]
    for call, reason in refusals:
        with pytest.raises(yunfan.Error) as refused:
            call()
        assert reason in str(refused.value)
    for wrong in [numpy.zeros((4, 4), numpy.uint8), numpy.zeros((4, 4, 3), numpy.float32),
                  numpy.zeros((4, 4, 2), numpy.uint8), 42]:
        with pytest.raises(TypeError):
            yunfan.locate(wrong, HAYSTACK)
    closed = yunfan.Image.from_array(NEEDLE)
    closed.close()
    with pytest.raises(yunfan.Error, match="closed already"):
        yunfan.locate(closed, HAYSTACK)


def test_a_needle_used_again_is_not_converted_again(monkeypatch):
    made = []
    image_of = yunfan._images.image_of
    monkeypatch.setattr(yunfan._images, "image_of",
                        lambda value, copy=False: made.append(1) or image_of(value, copy))
    needle = NEEDLE.copy()
    needle[0, 0, 0] ^= 1  # content of its own, never looked for before
    for _ in range(3):
        yunfan.locate(needle, HAYSTACK)
    assert len(made) == 1
    yunfan.locate(needle.copy(), HAYSTACK)  # equal content, another array
    assert len(made) == 1
    needle[0, 0, 1] ^= 1  # changed in place: made again
    yunfan.locate(needle, HAYSTACK)
    assert len(made) == 2


def test_images_come_back_as_they_went_in(tmp_path):
    image = yunfan.Image.from_array(HAYSTACK)
    assert image.size == (200, 150)
    assert (image.to_array() == HAYSTACK).all()
    assert (numpy.asarray(image) == HAYSTACK).all()
    assert (image.to_array(order="BGR") == HAYSTACK[:, :, ::-1]).all()
    assert (image.to_array(alpha=True)[:, :, 3] == 255).all()
    assert (numpy.asarray(image.to_pil()) == HAYSTACK).all()
    for name in ["out.png", "out.bmp"]:
        image.save(tmp_path / name)
        assert (yunfan.Image.open(tmp_path / name).to_array() == HAYSTACK).all()
    for file_format in ["PNG", "BMP"]:
        again = yunfan.Image.from_bytes(image.to_bytes(file_format))
        assert (again.array == HAYSTACK).all()
    with pytest.raises(ValueError):
        image.to_bytes("GIF")


def centres_from_yfvision(yfvision, image, needle):
    run = subprocess.run([yfvision, "find-all", image, needle], capture_output=True, text=True,
                         timeout=60)
    assert run.returncode in (0, 1), run.stderr
    return [tuple(map(int, line.split())) for line in run.stdout.splitlines()
            if line.strip() and line.strip() != "-1 -1"]


def library_centre(box):
    # The centre the library and yfvision report.
    return (box.left + box.width // 2, box.top + (box.height - 1) - box.height // 2)


@pytest.mark.parametrize("pair", ["made", "bot picture in its own frame", "miss"])
def test_locate_all_finds_what_yfvision_find_all_finds(pair, tmp_path, yfvision, bot_pictures):
    if pair == "made":
        haystack = as_path(HAYSTACK, tmp_path, "haystack.png")
        needle = as_path(NEEDLE, tmp_path, "needle.png")
    elif pair == "bot picture in its own frame":
        needle = os.path.join(bot_pictures, "QuickJoinTemplate.bmp")
        picture = numpy.asarray(PilImage.open(needle).convert("RGB"))
        frame = numpy.zeros((120, 260, 3), numpy.uint8)
        for left, top in [(5, 7), (150, 7), (40, 80)]:
            frame[top:top + picture.shape[0], left:left + picture.shape[1]] = picture
        haystack = as_path(frame, tmp_path, "frame.bmp")
    else:
        haystack = as_path(HAYSTACK, tmp_path, "haystack.png")
        needle = as_path(255 - NEEDLE, tmp_path, "needle.png")
    boxes = list(yunfan.locate_all(needle, haystack))
    expected = centres_from_yfvision(yfvision, haystack, needle)
    assert sorted(map(library_centre, boxes)) == sorted(expected)
    assert boxes == sorted(boxes, key=lambda box: (box.top, box.left))
    assert (len(boxes) > 0) == (pair != "miss")


def test_screenshot_is_a_pil_image_of_the_region():
    shot = yunfan.screenshot(region=(10, 20, 64, 32))
    assert isinstance(shot, PilImage.Image) and shot.size == (64, 32)
    assert yunfan.screenshot().size[0] > 0


def test_the_quick_join_button_is_found_on_table_sim_and_clicked(table, bot_pictures):
    frame = yunfan.find_window("qmzr3.14159265358979323846264338", "斗牛1百场 ",
                               child=("HELLO", "游戏框架"))
    assert frame is not None
    assert yunfan.find_window("NoSuchClass", "NoSuchTitle") is None
    assert yunfan.find_window("qmzr3.14159265358979323846264338", "斗牛1百场") is None
    picture = os.path.join(bot_pictures, "QuickJoinTemplate.bmp")
    box = yunfan.locate_on_window(picture, frame)
    assert box is not None and (box.width, box.height) == (74, 16)
    assert yunfan.locate_on_screen(picture) is not None
    yunfan.click(frame, *library_centre(box))
    deadline = time.monotonic() + 10
    hit = re.compile(r'"msg":"WM_LBUTTONUP".*"hit":"QuickJoinTemplate"')
    while time.monotonic() < deadline:
        if hit.search(table.read_text(errors="replace")):
            return
        time.sleep(0.1)
    pytest.fail("table-sim logged no click on the quick-join button")


def test_the_python_example_clicks_the_button_too(table, bot_pictures):
    hits = re.compile(r'"msg":"WM_LBUTTONUP".*"hit":"QuickJoinTemplate"')
    before = len(hits.findall(table.read_text(errors="replace")))
    example = os.path.join(bot_pictures, "..", "..", "examples", "find_and_click.py")
    environment = dict(os.environ)
    if os.environ.get("YUNFAN_TEST_INSTALLED") != "1":
        environment["PYTHONPATH"] = os.path.dirname(os.path.dirname(yunfan.__file__))
    run = subprocess.run([sys.executable, example, "qmzr3.14159265358979323846264338",
                          "斗牛1百场 ", "HELLO", "游戏框架",
                          os.path.join(bot_pictures, "QuickJoinTemplate.bmp")],
                         capture_output=True, text=True, timeout=60, env=environment)
    assert run.returncode == 0, run.stderr
    assert re.fullmatch(r"\d+ \d+\n", run.stdout)
    deadline = time.monotonic() + 10
    while len(hits.findall(table.read_text(errors="replace"))) <= before:
        assert time.monotonic() < deadline, "table-sim logged no click from the example"
        time.sleep(0.1)

