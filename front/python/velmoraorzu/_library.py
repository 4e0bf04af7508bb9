"""Finding and declaring libvelmoraorzu.so for the velmoraorzu module.

The library is looked for, in order:

1. the file named by the environment variable ``VELMORAORZU_LIBRARY``;
2. the file named by ``LIBRARY`` in the module ``velmoraorzu._location``, which
   an installation writes beside this file: ``cmake --install`` names the
   installed library, the folder that ``pip install`` takes names the copy of
   the library inside the package. A relative path is relative to this
   folder, so an installed tree can be moved or staged;
3. ``libvelmoraorzu.so.1`` through the dynamic loader (``LD_LIBRARY_PATH``, the
   loader's cache, the system's library folders): the name an installed
   library of this ABI answers to.

The first that names a file is loaded; a library whose major version is not
the one this module was written for is refused. Everything here runs once,
on first use, under a lock.
"""

import ctypes
import os
import threading

ABI_MAJOR = 1
SONAME = "libvelmoraorzu.so.%d" % ABI_MAJOR
LIBRARY_VARIABLE = "VELMORAORZU_LIBRARY"

_lock = threading.Lock()
_library = None


class Argument(ctypes.Structure):
    """velmoraorzu_argument."""

    _fields_ = [
        ("kind", ctypes.c_int32),
        ("int32_value", ctypes.c_int32),
        ("bool_value", ctypes.c_int32),
        ("text", ctypes.c_char_p),
        ("text_length", ctypes.c_size_t),
    ]


class ExceptionInfo(ctypes.Structure):
    """velmoraorzu_exception_info."""

    _fields_ = [
        ("wcode", ctypes.c_uint16),
        ("scode", ctypes.c_int32),
        ("source", ctypes.c_char_p),
        ("description", ctypes.c_char_p),
    ]


ARGUMENT_ABSENT = 0
ARGUMENT_INT32 = 1
ARGUMENT_BOOL = 2
ARGUMENT_TEXT = 3
ARGUMENT_TEXT_WITH_LENGTH = 4

S_OK = 0
DISP_E_EXCEPTION = -2147352567  # 0x80020009 as signed 32-bit

DISPID_SEARCH = 0
DISPID_GET_DICTIONARIES = 1

ITEM_TEXT = 0
ITEM_SOURCE_ID = 1
ITEM_SOURCE_NAME = 2
ITEM_USER = 3
ITEM_DICTIONARY_ID = 4
ITEM_DICTIONARY_SHORT_NAME = 5
ITEM_DICTIONARY_NAME = 6

_P = ctypes.c_void_p
_SIZE_P = ctypes.POINTER(ctypes.c_size_t)

# name: (result type, argument types)
_FUNCTIONS = {
    "velmoraorzu_version": (ctypes.c_char_p, []),
    "velmoraorzu_create": (_P, []),
    "velmoraorzu_create_with_database": (_P, [ctypes.c_char_p]),
    "velmoraorzu_release": (ctypes.c_uint32, [_P]),
    "velmoraorzu_call": (
        ctypes.c_int32,
        [_P, ctypes.c_int32, ctypes.POINTER(Argument), ctypes.c_uint32,
         ctypes.POINTER(_P), ctypes.POINTER(ExceptionInfo)],
    ),
    "velmoraorzu_answer_outcome": (ctypes.c_int32, [_P]),
    # c_void_p, not c_char_p: the texts may hold NUL and come with a length.
    "velmoraorzu_answer_text": (_P, [_P, _SIZE_P]),
    "velmoraorzu_answer_item_count": (ctypes.c_size_t, [_P]),
    "velmoraorzu_answer_item_text": (_P, [_P, ctypes.c_size_t, ctypes.c_int32, _SIZE_P]),
    "velmoraorzu_answer_item_number": (
        ctypes.c_int32, [_P, ctypes.c_size_t, ctypes.c_int32, ctypes.POINTER(ctypes.c_int32)]),
    "velmoraorzu_answer_free": (None, [_P]),
    "velmoraorzu_option_count": (ctypes.c_uint32, [ctypes.c_int32]),
    "velmoraorzu_option_name": (ctypes.c_char_p, [ctypes.c_int32, ctypes.c_uint32]),
    "velmoraorzu_option_kind": (ctypes.c_int32, [ctypes.c_int32, ctypes.c_uint32]),
    "velmoraorzu_option_position": (ctypes.c_uint32, [ctypes.c_int32, ctypes.c_uint32]),
    "velmoraorzu_option_default": (ctypes.c_char_p, [ctypes.c_int32, ctypes.c_uint32]),
    "velmoraorzu_option_word": (
        ctypes.c_char_p, [ctypes.c_int32, ctypes.c_uint32, ctypes.c_uint32]),
}


def _candidates():
    named = os.environ.get(LIBRARY_VARIABLE)
    if named:
        return [named]
    try:
        from velmoraorzu import _location  # written by an installation, if at all
    except ImportError:
        _location = None
    if _location is not None and getattr(_location, "LIBRARY", None):
        here = os.path.dirname(os.path.abspath(__file__))
        return [os.path.normpath(os.path.join(here, _location.LIBRARY))]
    return [SONAME]


def _declare(library):
    for name, (result, arguments) in _FUNCTIONS.items():
        function = getattr(library, name)
        function.restype = result
        function.argtypes = arguments
    return library


def _load():
    errors = []
    for candidate in _candidates():
        try:
            library = _declare(ctypes.CDLL(candidate))
        except (OSError, AttributeError) as error:
            errors.append("%s: %s" % (candidate, error))
            continue
        version = library.velmoraorzu_version().decode("ascii")
        if version.split(".")[0] != str(ABI_MAJOR):
            errors.append("%s: version %s, not %d.x" % (candidate, version, ABI_MAJOR))
            continue
        return library
    raise OSError(
        "libvelmoraorzu.so could not be loaded (set %s to its path): %s"
        % (LIBRARY_VARIABLE, "; ".join(errors)))


def library():
    """The loaded library, with every function declared. Raises OSError."""
    global _library
    with _lock:
        if _library is None:
            _library = _load()
        return _library
