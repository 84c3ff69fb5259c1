"""The shared library and its C functions, as ctypes sees them."""

import ctypes
import os
import sys

OK, NOT_FOUND, ERROR, SHORT_BUFFER = 0, 1, 2, 3
PALETTE8, BGR24, BGRA32, RGB24, RGBA32 = 1, 2, 3, 4, 5
BMP, PNG = 1, 2
INTERFACE_VERSION = 1


class Error(Exception):
    """A call the library refused, with its reason (yfvision's words)."""


class Match(ctypes.Structure):
    _fields_ = [("left", ctypes.c_int32), ("top", ctypes.c_int32),
                ("width", ctypes.c_int32), ("height", ctypes.c_int32),
                ("unlike", ctypes.c_int32), ("scale_percent", ctypes.c_int32)]


class NearOptions(ctypes.Structure):
    _fields_ = [("tolerance", ctypes.c_int32), ("share_percent", ctypes.c_double),
                ("scale_percents", ctypes.POINTER(ctypes.c_int32)),
                ("scale_count", ctypes.c_size_t)]


_image_p = ctypes.c_void_p
_out_image = ctypes.POINTER(ctypes.c_void_p)
_size_p = ctypes.POINTER(ctypes.c_size_t)
_i32 = ctypes.c_int32

# Each function's parameters; every one but the versions and the last
# error returns a status.
_SIGNATURES = {
    "yfv_image_from_file": [ctypes.c_char_p, _out_image],
    "yfv_image_from_picture": [ctypes.c_void_p, ctypes.c_size_t, _out_image],
    "yfv_image_from_pixels": [ctypes.c_void_p, _i32, _i32, ctypes.c_ssize_t, _i32, _out_image],
    "yfv_image_borrow_pixels": [ctypes.c_void_p, _i32, _i32, ctypes.c_ssize_t, _i32, _out_image],
    "yfv_image_from_screen": [_i32, _i32, _i32, _i32, _out_image],
    "yfv_image_from_window": [ctypes.c_uint64, _i32, _i32, _i32, _i32, _i32, _out_image],
    "yfv_image_free": [_image_p],
    "yfv_image_size": [_image_p, ctypes.POINTER(_i32), ctypes.POINTER(_i32)],
    "yfv_image_pixels": [_image_p, _i32, ctypes.c_void_p, ctypes.c_ssize_t, ctypes.c_size_t],
    "yfv_image_encode": [_image_p, _i32, ctypes.c_void_p, ctypes.c_size_t, _size_p],
    "yfv_image_write": [_image_p, _i32, ctypes.c_char_p],
    "yfv_find_template": [_image_p, _image_p, ctypes.POINTER(Match)],
    "yfv_find_all_templates": [_image_p, _image_p, ctypes.POINTER(Match), ctypes.c_size_t,
                               _size_p],
    "yfv_find_near": [_image_p, _image_p, ctypes.POINTER(NearOptions), ctypes.POINTER(Match)],
    "yfv_find_all_near": [_image_p, _image_p, ctypes.POINTER(NearOptions),
                          ctypes.POINTER(Match), ctypes.c_size_t, _size_p],
    "yfv_find_window": [ctypes.c_char_p, ctypes.c_char_p, ctypes.c_uint64,
                        ctypes.POINTER(ctypes.c_uint64)],
    "yfv_click": [ctypes.c_uint64, _i32, _i32, _i32, _i32],
}


def _library_path():
    """The library beside the package, else the one YUNFAN_VISION_LIBRARY
    names, else the system's."""
    name = "yunfan-vision.dll" if sys.platform == "win32" else "libyunfan-vision.so"
    beside = os.path.join(os.path.dirname(os.path.abspath(__file__)), name)
    if os.path.exists(beside):
        return beside
    return os.environ.get("YUNFAN_VISION_LIBRARY") or name


def _load():
    library = ctypes.CDLL(_library_path())
    for name, parameters in _SIGNATURES.items():
        function = getattr(library, name)
        function.argtypes = parameters
        function.restype = ctypes.c_int
    library.yfv_interface_version.argtypes = []
    library.yfv_interface_version.restype = ctypes.c_int32
    library.yfv_library_version.argtypes = []
    library.yfv_library_version.restype = ctypes.c_char_p
    library.yfv_last_error.argtypes = []
    library.yfv_last_error.restype = ctypes.c_char_p
    if library.yfv_interface_version() != INTERFACE_VERSION:
        raise ImportError("%s is not the library this package was made for (interface %d, not %d)"
                          % (_library_path(), library.yfv_interface_version(), INTERFACE_VERSION))
    return library


lib = _load()


def last_error():
    return lib.yfv_last_error().decode("utf-8", "replace")


def check(status):
    """The status, when it is no failure; a failure raises its reason."""
    if status == ERROR or status == SHORT_BUFFER:
        raise Error(last_error())
    return status
