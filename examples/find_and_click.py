#!/usr/bin/env python3
"""find_and_click.py: the yunfan package from Python. Finds a picture in a
window named by its class and title and clicks the middle of the place where
it shows.

    find_and_click.py CLASS TITLE [CHILD_CLASS CHILD_TITLE] PICTURE

The window is a top-level one, or its direct child named by the second class
and title (a game's frame inside its main window, which takes the clicks).
PICTURE is a BMP, PNG, JPEG or GIF file. Prints the window's client point
clicked. Exit codes: 0 clicked, 1 no such window or the picture is not in
it, 2 bad arguments or a failure (with its reason).

With the wheel installed (pip install yunfan-VERSION-py3-none-...whl), or
from the tree with PYTHONPATH=python and YUNFAN_VISION_LIBRARY naming a
built libyunfan-vision.so.
"""

import sys

import yunfan


def main(arguments):
    if len(arguments) not in (3, 5):
        print("usage: find_and_click.py CLASS TITLE [CHILD_CLASS CHILD_TITLE] PICTURE",
              file=sys.stderr)
        return 2
    *names, picture = arguments
    child = (names[2], names[3]) if len(names) == 4 else None
    try:
        window = yunfan.find_window(names[0], names[1], child=child)
        if window is None:
            print("find_and_click.py: no such window", file=sys.stderr)
            return 1
        # The picture file is read once; looked for again, it is not.
        box = yunfan.locate_on_window(picture, window)
        if box is None:
            print("find_and_click.py: the picture is not in the window", file=sys.stderr)
            return 1
        x, y = yunfan.center(box)
        yunfan.click(window, x, y)
    except yunfan.Error as error:
        print("find_and_click.py: %s" % error, file=sys.stderr)
        return 2
    print(x, y)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
