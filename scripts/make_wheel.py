#!/usr/bin/env python3
"""Makes a wheel of the Python package (python/yunfan) with the C interface's
shared library inside, by hand: a wheel is a zip of the package and a
.dist-info folder (METADATA, WHEEL, RECORD), and pip needs no network to
install it.

    scripts/make_wheel.py VERSION LIBRARY TAG OUT_DIR

TAG is linux_x86_64 (LIBRARY libyunfan-vision.so) or win_amd64
(yunfan-vision.dll). Writes OUT_DIR/yunfan-VERSION-py3-none-TAG.whl and
prints its path. The files' times are fixed, so the same inputs make the
same bytes.
"""

import base64
import hashlib
import os
import sys
import zipfile

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "python", "yunfan")
LIBRARY_NAMES = {"linux_x86_64": "libyunfan-vision.so", "win_amd64": "yunfan-vision.dll"}
STAMP = (2020, 1, 1, 0, 0, 0)

METADATA = """Metadata-Version: 2.1
Name: yunfan
Version: {version}
Summary: Find pictures on the screen, in windows and in images, and click them (pyscreeze's shapes)
Requires-Python: >=3.7
Provides-Extra: numpy
Requires-Dist: numpy; extra == "numpy"
Provides-Extra: pil
Requires-Dist: Pillow; extra == "pil"

locate(needle, haystack), locate_all, center, locate_on_screen,
locate_on_window, find_window, click and screenshot over the yunfan image
library's C interface, loaded with ctypes from beside the package.
"""

WHEEL = """Wheel-Version: 1.0
Generator: yunfan scripts/make_wheel.py
Root-Is-Purelib: false
Tag: py3-none-{tag}
"""


def record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return "%s,sha256=%s,%d" % (name, digest, len(data))


def main(arguments):
    if len(arguments) != 4 or arguments[2] not in LIBRARY_NAMES:
        sys.stderr.write(__doc__)
        return 2
    version, library, tag, out = arguments
    files = []
    for name in sorted(os.listdir(SOURCE)):
        if name.endswith(".py"):
            with open(os.path.join(SOURCE, name), "rb") as source:
                files.append(("yunfan/" + name, source.read()))
    with open(library, "rb") as shared:
        files.append(("yunfan/" + LIBRARY_NAMES[tag], shared.read()))
    info = "yunfan-%s.dist-info" % version
    files.append((info + "/METADATA", METADATA.format(version=version).encode()))
    files.append((info + "/WHEEL", WHEEL.format(tag=tag).encode()))
    record = [record_line(name, data) for name, data in files] + [info + "/RECORD,,"]
    files.append((info + "/RECORD", ("\n".join(record) + "\n").encode()))

    os.makedirs(out, exist_ok=True)
    path = os.path.join(out, "yunfan-%s-py3-none-%s.whl" % (version, tag))
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            entry = zipfile.ZipInfo(name, STAMP)
            entry.compress_type = zipfile.ZIP_DEFLATED
            # The library is executable, the rest readable.
            mode = 0o755 if name.endswith((".so", ".dll")) else 0o644
            entry.external_attr = (0o100000 | mode) << 16
            wheel.writestr(entry, data)
    print(path)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
