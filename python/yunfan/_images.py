"""Images the library holds, and what a caller may hand over as one."""

import collections
import ctypes
import os

from . import _native
from ._native import lib, check, Error


class Image:
    """A picture the library holds: made from a file, bytes, a PIL image, a
    NumPy array, the screen or a window. Freed with close(), on leaving a
    with block, or when no longer referenced."""

    __slots__ = ("_handle", "_keep", "__weakref__")

    def __init__(self, handle, keep=None):
        self._handle = handle
        # Rows the library reads in place, kept alive as long as the image.
        self._keep = keep

    @classmethod
    def open(cls, path):
        handle = ctypes.c_void_p()
        check(lib.yfv_image_from_file(os.fsencode(path) if os.name != "nt" else
                                      os.fspath(path).encode("utf-8"), ctypes.byref(handle)))
        return cls(handle.value)

    @classmethod
    def from_bytes(cls, data):
        """The bytes of a BMP, PNG, JPEG or GIF file."""
        data = bytes(data)
        handle = ctypes.c_void_p()
        check(lib.yfv_image_from_picture(data, len(data), ctypes.byref(handle)))
        return cls(handle.value)

    @classmethod
    def from_array(cls, array, order="RGB", copy=True):
        """An H x W x 3 or 4 uint8 NumPy array, red first (order="BGR" for
        blue first). Rows whose pixels lie packed (any row stride) are read
        in place; others are made contiguous first. With copy=False the
        image reads the array for as long as it lives."""
        import numpy
        array = numpy.asarray(array)
        if array.dtype != numpy.uint8 or array.ndim != 3 or array.shape[2] not in (3, 4):
            raise TypeError("an image array is H x W x 3 or 4 of uint8, not %s of %s"
                            % (" x ".join(map(str, array.shape)), array.dtype))
        height, width, channels = array.shape
        if not (array.strides[2] == 1 and array.strides[1] == channels and
                array.strides[0] >= width * channels):
            array = numpy.ascontiguousarray(array)
        formats = {("RGB", 3): _native.RGB24, ("RGB", 4): _native.RGBA32,
                   ("BGR", 3): _native.BGR24, ("BGR", 4): _native.BGRA32}
        if (order, channels) not in formats:
            raise ValueError("order is RGB or BGR, not %r" % (order,))
        address = array.__array_interface__["data"][0]
        return cls._from_rows(address, width, height, array.strides[0],
                              formats[order, channels], array, copy)

    @classmethod
    def from_pil(cls, picture, copy=True):
        """A PIL image, in its RGB or RGBA colours."""
        if picture.mode not in ("RGB", "RGBA"):
            picture = picture.convert("RGBA" if "A" in picture.mode else "RGB")
        data = picture.tobytes()
        pixel_format = _native.RGB24 if picture.mode == "RGB" else _native.RGBA32
        width, height = picture.size
        return cls._from_rows(data, width, height, 0, pixel_format, data, copy)

    @classmethod
    def _from_rows(cls, rows, width, height, stride, pixel_format, keep, copy):
        handle = ctypes.c_void_p()
        make = lib.yfv_image_from_pixels if copy else lib.yfv_image_borrow_pixels
        check(make(rows, width, height, stride, pixel_format, ctypes.byref(handle)))
        return cls(handle.value, None if copy else keep)

    @classmethod
    def from_screen(cls, region=None):
        """A rectangle (left, top, width, height) of the screen; None: all of it."""
        left, top, width, height = region or (0, 0, 0, 0)
        handle = ctypes.c_void_p()
        check(lib.yfv_image_from_screen(left, top, width, height, ctypes.byref(handle)))
        return cls(handle.value)

    @classmethod
    def from_window(cls, window, region=None, from_window=False):
        """A rectangle of a window's client area; None: all of it."""
        left, top, width, height = region or (0, 0, 0, 0)
        handle = ctypes.c_void_p()
        check(lib.yfv_image_from_window(int(window), left, top, width, height,
                                        1 if from_window else 0, ctypes.byref(handle)))
        return cls(handle.value)

    @property
    def handle(self):
        if self._handle is None:
            raise Error("image: closed already")
        return self._handle

    @property
    def size(self):
        width, height = ctypes.c_int32(), ctypes.c_int32()
        check(lib.yfv_image_size(self.handle, ctypes.byref(width), ctypes.byref(height)))
        return width.value, height.value

    @property
    def width(self):
        return self.size[0]

    @property
    def height(self):
        return self.size[1]

    def to_array(self, order="RGB", alpha=False):
        """The pixels as a new H x W x 3 (or 4, alpha 255) uint8 array."""
        import numpy
        width, height = self.size
        channels = 4 if alpha else 3
        formats = {("RGB", 3): _native.RGB24, ("RGB", 4): _native.RGBA32,
                   ("BGR", 3): _native.BGR24, ("BGR", 4): _native.BGRA32}
        array = numpy.empty((height, width, channels), numpy.uint8)
        check(lib.yfv_image_pixels(self.handle, formats[order, channels],
                                   array.ctypes.data, 0, array.nbytes))
        return array

    @property
    def array(self):
        """The pixels as an H x W x 3 RGB array."""
        return self.to_array()

    def __array__(self, dtype=None, copy=None):
        array = self.to_array()
        return array if dtype is None else array.astype(dtype)

    def to_pil(self):
        from PIL import Image as PilImage
        width, height = self.size
        data = ctypes.create_string_buffer(width * height * 3)
        check(lib.yfv_image_pixels(self.handle, _native.RGB24, data, 0, len(data)))
        return PilImage.frombytes("RGB", (width, height), data.raw)

    def to_bytes(self, file_format="PNG"):
        """The image as the bytes of a PNG or (24-bit) BMP file."""
        kind = _file_format(file_format)
        size = ctypes.c_size_t()
        status = lib.yfv_image_encode(self.handle, kind, None, 0, ctypes.byref(size))
        if status != _native.SHORT_BUFFER:
            check(status)
        data = ctypes.create_string_buffer(size.value)
        check(lib.yfv_image_encode(self.handle, kind, data, size.value, ctypes.byref(size)))
        return data.raw[:size.value]

    def save(self, path, file_format=None):
        """Written as PNG or BMP, by file_format or the path's ending."""
        if file_format is None:
            file_format = "BMP" if os.fspath(path).lower().endswith(".bmp") else "PNG"
        check(lib.yfv_image_write(self.handle, _file_format(file_format),
                                  os.fspath(path).encode("utf-8")))

    def close(self):
        if self._handle is not None and lib is not None:
            lib.yfv_image_free(self._handle)
        self._handle = None
        self._keep = None

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        try:
            self.close()
        except Exception:  # the interpreter is shutting down
            pass

    def __repr__(self):
        if self._handle is None:
            return "<yunfan.Image closed>"
        return "<yunfan.Image %d x %d>" % self.size


def _file_format(name):
    formats = {"PNG": _native.PNG, "BMP": _native.BMP}
    try:
        return formats[str(name).upper()]
    except KeyError:
        raise ValueError("file_format is PNG or BMP, not %r" % (name,)) from None


def _is_pil(value):
    return type(value).__module__.startswith("PIL.") and hasattr(value, "tobytes")


def _is_array(value):
    return hasattr(value, "__array_interface__") and hasattr(value, "strides")


# Needles made before, by their content (or a file's path, time and size):
# a picture looked for again and again is converted once.
_NEEDLES_AT_MOST = 64
_NEEDLE_BYTES_AT_MOST = 4 << 20
_needles = collections.OrderedDict()


def _needle_key(value):
    if isinstance(value, (str, os.PathLike)):
        try:
            status = os.stat(value)
        except OSError:
            return None  # the library says why it cannot be read
        return ("file", os.fspath(value), status.st_mtime_ns, status.st_size)
    if isinstance(value, (bytes, bytearray, memoryview)):
        data = bytes(value)
        return ("bytes", data) if len(data) <= _NEEDLE_BYTES_AT_MOST else None
    if _is_array(value) and value.nbytes <= _NEEDLE_BYTES_AT_MOST:
        return ("array", value.shape, str(value.dtype), value.tobytes())
    if _is_pil(value) and value.size[0] * value.size[1] * 4 <= _NEEDLE_BYTES_AT_MOST:
        return ("pil", value.mode, value.size, value.tobytes())
    return None


def needle_image(value):
    """What is looked for, kept for the next time it is."""
    if isinstance(value, Image):
        return value
    key = _needle_key(value)
    if key is not None:
        image = _needles.get(key)
        if image is not None:
            _needles.move_to_end(key)
            return image
    image = image_of(value, copy=True)
    if key is not None:
        _needles[key] = image
        while len(_needles) > _NEEDLES_AT_MOST:
            _needles.popitem(last=False)
    return image


def image_of(value, copy=False):
    """Any of the kinds of image a caller may give, as an Image: an Image, a
    path, the bytes of a picture file, a PIL image or a NumPy array. Without
    copy an array's or PIL image's rows are read in place."""
    if isinstance(value, Image):
        return value
    if isinstance(value, (str, os.PathLike)):
        return Image.open(value)
    if isinstance(value, (bytes, bytearray, memoryview)):
        return Image.from_bytes(value)
    if _is_pil(value):
        return Image.from_pil(value, copy=copy)
    if _is_array(value):
        return Image.from_array(value, copy=copy)
    raise TypeError("an image is a path, the bytes of a picture file, a PIL image, a NumPy "
                    "array or a yunfan.Image, not %s" % type(value).__name__)
