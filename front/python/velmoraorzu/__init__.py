"""The Velmora ORZU Romanian dictionary component, from Python.

A small layer over the C interface of libvelmoraorzu.so (ctypes, no compiled
extension)::

    import velmoraorzu

    orzu = velmoraorzu.Orzu()                 # or Orzu(db="/path/to/orzu")
    answer = orzu.search("casă", similar_fallback=True, max_results=5)
    if answer.outcome is velmoraorzu.Outcome.FOUND:
        for definition in answer.items:
            print(definition.text, "--", definition.source_name)
    print(answer.text)                        # the component's exact text
    for dictionary in orzu.dictionaries().items:
        print(dictionary.id, dictionary.shortname, dictionary.name)

``search`` takes the option names of the component's ``search`` as keyword
arguments (``source_id``, ``result_order``, ... ``max_results``: see
``search_options()``), ``dictionaries`` those of ``get_dictionaries``
(``alphabet``, ``diacritic_form``). Options left out take the component's
defaults. Unlike the component, which quietly takes the default for a value
it cannot read, the module refuses such values: an unknown keyword or a value
of the wrong type raises ``TypeError``, a value of the right type that the
option does not take (a word outside its list, a number beyond 32 bits)
raises ``ValueError``; each names the option.

Ordinary outcomes (nothing found, no text, the dictionary could not be
opened) are answers; only an internal failure of the component raises
``OrzuError``. Texts going in are encoded as UTF-8 (a text may hold NUL);
texts coming out are decoded from UTF-8, any byte that is not UTF-8 becoming
U+FFFD.

An ``Orzu`` object may be used from several threads at once; calls into the
library release the interpreter lock while they run. Where the library is
looked for: see ``velmoraorzu._library``.
"""

import dataclasses
import enum
import os
import typing

from velmoraorzu import _library as _c

__all__ = [
    "Answer",
    "Definition",
    "Dictionary",
    "Option",
    "Orzu",
    "OrzuError",
    "Outcome",
    "dictionary_options",
    "library_version",
    "search_options",
]


class Outcome(enum.Enum):
    """What an answer is."""

    FOUND = 0  # definitions, or the list of dictionaries (possibly empty)
    NOTHING_FOUND = 1  # a not-found message
    NO_TEXT = 2  # no text, or nothing left of it after the input filter
    DATABASE_UNAVAILABLE = 3  # the dictionary could not be opened


@dataclasses.dataclass(frozen=True)
class Definition:
    """One definition of a search's answer."""

    text: str  # formatted as in the answer
    source_id: int  # its dictionary's number
    source_name: str  # its dictionary's name or short name, as source_label chose
    user: str  # its author


@dataclasses.dataclass(frozen=True)
class Dictionary:
    """One dictionary of the list."""

    id: int  # what search's source_id takes
    shortname: str
    name: str


@dataclasses.dataclass(frozen=True)
class Answer:
    """A call's answer: the component's exact text, what happened, and the
    items the text was made of (Definition or Dictionary records; empty
    unless the outcome is FOUND)."""

    text: str
    outcome: Outcome
    items: typing.Tuple[typing.Union[Definition, Dictionary], ...] = ()


@dataclasses.dataclass(frozen=True)
class Option:
    """One option of a member, as the library describes it."""

    name: str
    kind: type  # int, bool, or str for an option taking one of `words`
    position: int  # the argument position it fills
    default: typing.Union[int, bool, str]
    words: typing.Tuple[str, ...] = ()


class OrzuError(RuntimeError):
    """An internal failure of the component (for example a dictionary file
    without the expected tables). The message is the component's fixed
    description; `status` is the call's status number."""

    def __init__(self, message, status):
        super().__init__(message)
        self.status = status


_INT32_RANGE = range(-(2**31), 2**31)
_KINDS = {_c.ARGUMENT_INT32: int, _c.ARGUMENT_BOOL: bool, _c.ARGUMENT_TEXT: str}


def _text(pointer, length):
    return _c.ctypes.string_at(pointer, length).decode("utf-8", "replace")


def _default(kind, text):
    if kind is int:
        return int(text)
    if kind is bool:
        return text == "true"
    return text


def _read_options(dispid):
    library = _c.library()
    options = []
    for index in range(library.velmoraorzu_option_count(dispid)):
        kind = _KINDS[library.velmoraorzu_option_kind(dispid, index)]
        words = []
        while True:
            word = library.velmoraorzu_option_word(dispid, index, len(words))
            if word is None:
                break
            words.append(word.decode("utf-8"))
        options.append(Option(
            name=library.velmoraorzu_option_name(dispid, index).decode("utf-8"),
            kind=kind,
            position=library.velmoraorzu_option_position(dispid, index),
            default=_default(kind, library.velmoraorzu_option_default(dispid, index).decode()),
            words=tuple(words)))
    return tuple(options)


_option_tables = {}


def _options(dispid):
    # Reading the table twice from two threads gives the same table.
    if dispid not in _option_tables:
        _option_tables[dispid] = _read_options(dispid)
    return _option_tables[dispid]


def search_options():
    """The options of search, in position order (positions 1 to 18)."""
    return _options(_c.DISPID_SEARCH)


def dictionary_options():
    """The options of dictionaries (get_dictionaries), positions 0 and 1."""
    return _options(_c.DISPID_GET_DICTIONARIES)


def library_version():
    """The version of the loaded libvelmoraorzu.so, "MAJOR.MINOR.PATCH"."""
    return _c.library().velmoraorzu_version().decode("ascii")


def _text_argument(value, name):
    try:
        data = value.encode("utf-8")
    except UnicodeEncodeError as error:
        raise ValueError("%s: the text cannot be written as UTF-8 (%s)" % (name, error)) from None
    return _c.Argument(kind=_c.ARGUMENT_TEXT_WITH_LENGTH, text=data, text_length=len(data))


def _option_argument(option, value):
    """The C argument for one option's value; raises TypeError or ValueError."""
    if option.kind is int:
        if not isinstance(value, int) or isinstance(value, bool):
            raise TypeError("%s: expected an int, not %s" % (option.name, type(value).__name__))
        if value not in _INT32_RANGE:
            raise ValueError("%s: %d is not a 32-bit whole number" % (option.name, value))
        return _c.Argument(kind=_c.ARGUMENT_INT32, int32_value=value)
    if option.kind is bool:
        if not isinstance(value, bool):
            raise TypeError("%s: expected a bool, not %s" % (option.name, type(value).__name__))
        return _c.Argument(kind=_c.ARGUMENT_BOOL, bool_value=int(value))
    if not isinstance(value, str):
        raise TypeError("%s: expected a str, not %s" % (option.name, type(value).__name__))
    if value not in option.words:
        raise ValueError("%s: %r is not accepted; accepted words: %s"
                         % (option.name, value, ", ".join(option.words)))
    return _text_argument(value, option.name)


def _arguments(method, options, given, fixed=()):
    """The C arguments of a call: the fixed ones first, then the options in
    their positions (absent where not given)."""
    table = {option.name: option for option in options}
    unknown = sorted(set(given) - set(table))
    if unknown:
        raise TypeError("%s() got an unexpected keyword argument %r; the options: %s"
                        % (method, unknown[0], ", ".join(table)))
    count = max([len(fixed)] + [option.position + 1 for option in options])
    arguments = (_c.Argument * count)()  # all absent
    for position, argument in enumerate(fixed):
        arguments[position] = argument
    for name, value in given.items():
        option = table[name]
        arguments[option.position] = _option_argument(option, value)
    return arguments


class _Items:
    """Reads the items of an answer object through the library."""

    def __init__(self, library, answer):
        self._library = library
        self._answer = answer
        self._length = _c.ctypes.c_size_t()
        self._number = _c.ctypes.c_int32()
        self.count = library.velmoraorzu_answer_item_count(answer)

    def text(self, index, field):
        pointer = self._library.velmoraorzu_answer_item_text(self._answer, index, field,
                                                             _c.ctypes.byref(self._length))
        return _text(pointer, self._length.value) if pointer else ""

    def number(self, index, field):
        self._number.value = 0
        self._library.velmoraorzu_answer_item_number(self._answer, index, field,
                                                     _c.ctypes.byref(self._number))
        return self._number.value


def _definitions(items):
    return tuple(Definition(items.text(i, _c.ITEM_TEXT), items.number(i, _c.ITEM_SOURCE_ID),
                            items.text(i, _c.ITEM_SOURCE_NAME), items.text(i, _c.ITEM_USER))
                 for i in range(items.count))


def _dictionaries(items):
    return tuple(Dictionary(items.number(i, _c.ITEM_DICTIONARY_ID),
                            items.text(i, _c.ITEM_DICTIONARY_SHORT_NAME),
                            items.text(i, _c.ITEM_DICTIONARY_NAME))
                 for i in range(items.count))


class Orzu:
    """One component object: one dictionary, opened on the first call.

    db names the dictionary file (str, bytes or os.PathLike). Without it the
    component's own rules apply: the file named by the environment variable
    VELMORAORZU_DB_PATH, else the file "orzu" beside the library. A file that
    cannot be opened is no error here: every call answers the outcome
    DATABASE_UNAVAILABLE with the component's message.
    """

    def __init__(self, db=None):
        self._library = _c.library()
        if db is None:
            handle = self._library.velmoraorzu_create()
        else:
            if not isinstance(db, (str, bytes, os.PathLike)):
                raise TypeError("db: expected a path, not %s" % type(db).__name__)
            path = os.fsencode(db)
            if b"\0" in path:
                raise ValueError("db: a path cannot hold NUL")
            handle = self._library.velmoraorzu_create_with_database(path)
        if not handle:
            raise MemoryError("the component object could not be made")
        self._handle = handle

    def search(self, text, **options):
        """Looks text up. Returns an Answer whose items are Definitions."""
        if not isinstance(text, str):
            raise TypeError("text: expected a str, not %s" % type(text).__name__)
        arguments = _arguments("search", search_options(), options,
                               [_text_argument(text, "text")])
        return self._call(_c.DISPID_SEARCH, arguments, _definitions)

    def dictionaries(self, **options):
        """The dictionaries. Returns an Answer whose items are Dictionaries."""
        return self._call(_c.DISPID_GET_DICTIONARIES,
                          _arguments("dictionaries", dictionary_options(), options),
                          _dictionaries)

    def close(self):
        """Releases the component object; further calls raise ValueError."""
        handle, self._handle = getattr(self, "_handle", None), None
        if handle:
            self._library.velmoraorzu_release(handle)

    def __enter__(self):
        return self

    def __exit__(self, *exception):
        self.close()

    def __del__(self):
        self.close()

    def _call(self, dispid, arguments, read_items):
        if not self._handle:
            raise ValueError("the Orzu object is closed")
        library = self._library
        answer = _c.ctypes.c_void_p()
        exception = _c.ExceptionInfo()
        status = library.velmoraorzu_call(self._handle, dispid, arguments, len(arguments),
                                          _c.ctypes.byref(answer), _c.ctypes.byref(exception))
        if status != _c.S_OK:
            description = (exception.description.decode("utf-8", "replace")
                           if status == _c.DISP_E_EXCEPTION and exception.description
                           else "the component answered status 0x%08X" % (status & 0xFFFFFFFF))
            raise OrzuError(description, status)
        try:
            length = _c.ctypes.c_size_t()
            pointer = library.velmoraorzu_answer_text(answer, _c.ctypes.byref(length))
            return Answer(text=_text(pointer, length.value),
                          outcome=Outcome(library.velmoraorzu_answer_outcome(answer)),
                          items=read_items(_Items(library, answer)))
        finally:
            library.velmoraorzu_answer_free(answer)
