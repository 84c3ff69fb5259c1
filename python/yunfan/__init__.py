"""Find pictures on the screen, in windows and in images, and click them.

The shapes are those of pyscreeze: locate(needle, haystack) gives the first
place in reading order as (left, top, width, height), or None; locate_all
every place; center(box) its middle. A needle or haystack is a file path,
the bytes of a picture file, a PIL image, a NumPy array (H x W x 3 or 4,
uint8, red first) or a yunfan.Image. Pictures match where every pixel lands
on the same entry of the library's 256-colour table (as yfvision find
matches); tolerance=, share= or scale= ask for the near search instead.

Built on the C interface (libyunfan-vision.so, yunfan-vision.dll) through
ctypes; NumPy and PIL are optional. A refusal raises yunfan.Error with the
library's reason; a miss is None.
"""

import collections
import ctypes

from . import _native
from ._images import Image, image_of, needle_image
from ._native import Error, lib, check

__all__ = ["Error", "Image", "Box", "Point", "locate", "locate_all", "center",
           "locate_on_screen", "locate_on_window", "find_window", "click", "screenshot",
           "library_version"]

Box = collections.namedtuple("Box", "left top width height")
Point = collections.namedtuple("Point", "x y")

__version__ = lib.yfv_library_version().decode()


def library_version():
    return lib.yfv_library_version().decode()


def center(box):
    """The middle of a box, as pyscreeze computes it."""
    return Point(box[0] + int(box[2] / 2), box[1] + int(box[3] / 2))


def _near_options(tolerance, share, scale):
    if tolerance is None and share is None and scale is None:
        return None
    scales = [] if scale is None else ([scale] if isinstance(scale, int) else list(scale))
    array = (ctypes.c_int32 * max(len(scales), 1))(*scales)
    options = _native.NearOptions(0 if tolerance is None else int(tolerance),
                                  0.0 if share is None else float(share),
                                  ctypes.cast(array, ctypes.POINTER(ctypes.c_int32)), len(scales))
    options._scales = array  # kept alive with the options
    return options


_FIRST_CAPACITY = 64
_matches = _native.Match * _FIRST_CAPACITY


def _boxes(needle, haystack, near):
    """Every place, in reading order (top row first, then leftmost)."""
    found = _matches()
    count = ctypes.c_size_t()
    if near is None:
        call = lambda out, capacity: lib.yfv_find_all_templates(  # noqa: E731
            haystack.handle, needle.handle, out, capacity, ctypes.byref(count))
    else:
        call = lambda out, capacity: lib.yfv_find_all_near(  # noqa: E731
            haystack.handle, needle.handle, ctypes.byref(near), out, capacity,
            ctypes.byref(count))
    status = call(found, _FIRST_CAPACITY)
    if status == _native.SHORT_BUFFER:
        found = (_native.Match * count.value)()
        status = call(found, count.value)
    if check(status) == _native.NOT_FOUND:
        return []
    boxes = [Box(m.left, m.top, m.width, m.height) for m in found[:count.value]]
    boxes.sort(key=lambda box: (box.top, box.left))
    return boxes


def _search(needle, haystack, near, offset=(0, 0)):
    picture = needle_image(needle)
    image = image_of(haystack)
    try:
        boxes = _boxes(picture, image, near)
    finally:
        if image is not haystack:
            image.close()
    if offset != (0, 0):
        boxes = [Box(b.left + offset[0], b.top + offset[1], b.width, b.height) for b in boxes]
    return boxes


def _first(needle, haystack, near, offset=(0, 0)):
    if near is None:
        boxes = _search(needle, haystack, near, offset)
        return boxes[0] if boxes else None
    # The near search's first is its best place, not the first in reading
    # order: the place with the fewest unlike pixels.
    picture = needle_image(needle)
    image = image_of(haystack)
    try:
        match = _native.Match()
        status = check(lib.yfv_find_near(image.handle, picture.handle, ctypes.byref(near),
                                         ctypes.byref(match)))
    finally:
        if image is not haystack:
            image.close()
    if status == _native.NOT_FOUND:
        return None
    return Box(match.left + offset[0], match.top + offset[1], match.width, match.height)


def locate(needle, haystack, *, tolerance=None, share=None, scale=None):
    """The first place of needle in haystack, top row first, then leftmost,
    as Box(left, top, width, height); None when it is not there. With the
    near options (tolerance 0-255 per channel, share 0-50 % of the pixels
    unlike, scale one or more percents 100-200) the place with the fewest
    unlike pixels."""
    return _first(needle, haystack, _near_options(tolerance, share, scale))


def locate_all(needle, haystack, *, tolerance=None, share=None, scale=None):
    """An iterator of every place of needle in haystack, in reading order;
    with the near options, all but those overlapping a better place."""
    return iter(_search(needle, haystack, _near_options(tolerance, share, scale)))


def screenshot(region=None):
    """The screen, or a region (left, top, width, height) of it: a PIL image
    when PIL is installed, else a yunfan.Image (whose .array is NumPy's)."""
    image = Image.from_screen(region)
    try:
        import PIL  # noqa: F401
    except ImportError:
        return image
    with image:
        return image.to_pil()


def locate_on_screen(needle, *, region=None, tolerance=None, share=None, scale=None):
    """locate on the screen (or a region of it), in screen coordinates."""
    with Image.from_screen(region) as shown:
        offset = (region[0], region[1]) if region else (0, 0)
        return _first(needle, shown, _near_options(tolerance, share, scale), offset)


def locate_on_window(needle, window, *, region=None, from_window=False, tolerance=None,
                     share=None, scale=None):
    """locate in a window's client area (or a region of it), in its client
    coordinates; from_window asks the window for its own image, so a covered
    window is seen (not under Wine)."""
    with Image.from_window(window, region, from_window) as shown:
        offset = (region[0], region[1]) if region else (0, 0)
        return _first(needle, shown, _near_options(tolerance, share, scale), offset)


def find_window(class_name, title, child=None):
    """The window (a number) of this class and title, exactly; with child=
    (class_name, title), its direct child of those. None when there is none."""
    window = ctypes.c_uint64()
    if check(lib.yfv_find_window(class_name.encode("utf-8"), title.encode("utf-8"), 0,
                                 ctypes.byref(window))) == _native.NOT_FOUND:
        return None
    if child is None:
        return window.value
    parent = window.value
    if check(lib.yfv_find_window(child[0].encode("utf-8"), child[1].encode("utf-8"), parent,
                                 ctypes.byref(window))) == _native.NOT_FOUND:
        return None
    return window.value


_BUTTONS = {"left": 1, "right": 2, "middle": 3, "wheel_forward": 4, "wheel_backward": 5}
_ACTIONS = {"click": 1, "double": 2, "down": 3, "up": 4}


def click(window, x, y, button="left", action="click"):
    """Posts a mouse action at a client point of the window, without moving
    the cursor or raising the window."""
    button = _BUTTONS.get(button, button)
    action = _ACTIONS.get(action, action)
    if not isinstance(button, int) or not isinstance(action, int):
        raise ValueError("button is one of %s, action one of %s"
                         % (", ".join(_BUTTONS), ", ".join(_ACTIONS)))
    check(lib.yfv_click(int(window), int(x), int(y), button, action))
