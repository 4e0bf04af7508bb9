"""The build backend of the velmoraorzu package that the build writes.

The build writes build/<preset>/python/ (see front/python/CMakeLists.txt):
this file, pyproject.toml naming it, and the package folder velmoraorzu/
with the module, its own copy of libvelmoraorzu.so.1, the demo dictionary
beside it and ``_location.py`` naming the copy. ``pip install`` of that
folder asks this backend for a wheel (PEP 517): it zips the package folder
as it is, with the metadata of pyproject.toml. Nothing is compiled and
nothing is fetched, so the install works offline and needs no setuptools.

The wheel holds a Linux shared library, so it is tagged for this platform
(``py3-none-linux_x86_64`` and the like), not as pure Python.
"""

import base64
import hashlib
import os
import re
import sysconfig
import zipfile

_HERE = os.path.dirname(os.path.abspath(__file__))
_PACKAGE = "velmoraorzu"


def _project():
    """The tables [project] and [project.urls] of pyproject.toml, which the
    build writes with one ``key = "text"`` per line (read without tomllib,
    which older interpreters lack)."""
    tables = {}
    table = None
    with open(os.path.join(_HERE, "pyproject.toml"), encoding="utf-8") as source:
        for line in source:
            header = re.match(r"^\[([\w.-]+)\]\s*$", line)
            pair = re.match(r'^([\w-]+) = "([^"\\]*)"\s*$', line)
            if header:
                table = tables.setdefault(header.group(1), {})
            elif pair and table is not None:
                table[pair.group(1)] = pair.group(2)
    project = tables["project"]
    project["urls"] = tables.get("project.urls", {})
    return project


def _tag():
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    return "py3-none-" + platform


def _metadata(project):
    lines = [
        "Metadata-Version: 2.1",
        "Name: " + project["name"],
        "Version: " + project["version"],
        "Summary: " + project["description"],
        "Requires-Python: " + project["requires-python"],
    ]
    for label, address in project["urls"].items():
        lines.append("Project-URL: %s, %s" % (label, address))
    return "\n".join(lines) + "\n"


def _record_line(name, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=")
    return "%s,sha256=%s,%d" % (name, digest.decode("ascii"), len(data))


def get_requires_for_build_wheel(config_settings=None):
    return []


def build_wheel(wheel_directory, config_settings=None, metadata_directory=None):
    project = _project()
    stem = "%s-%s" % (project["name"], project["version"])
    wheel_name = "%s-%s.whl" % (stem, _tag())
    dist_info = stem + ".dist-info"
    files = []
    package_dir = os.path.join(_HERE, _PACKAGE)
    for name in sorted(os.listdir(package_dir)):
        path = os.path.join(package_dir, name)
        if os.path.isfile(path) and not name.endswith(".pyc"):
            with open(path, "rb") as source:
                files.append((_PACKAGE + "/" + name, source.read()))
    files.append((dist_info + "/METADATA", _metadata(project).encode("utf-8")))
    files.append((dist_info + "/WHEEL", (
        "Wheel-Version: 1.0\nGenerator: velmoraorzu wheel_backend\n"
        "Root-Is-Purelib: false\nTag: %s\n" % _tag()).encode("ascii")))
    record = [_record_line(name, data) for name, data in files]
    record.append(dist_info + "/RECORD,,")
    files.append((dist_info + "/RECORD", ("\n".join(record) + "\n").encode("utf-8")))
    with zipfile.ZipFile(os.path.join(wheel_directory, wheel_name), "w",
                         zipfile.ZIP_DEFLATED) as wheel:
        for name, data in files:
            info = zipfile.ZipInfo(name, date_time=(1980, 1, 1, 0, 0, 0))
            # The library keeps its execute bits; everything else is 0644.
            mode = 0o755 if name.endswith(".so.1") else 0o644
            info.external_attr = (0o100000 | mode) << 16
            info.compress_type = zipfile.ZIP_DEFLATED
            wheel.writestr(info, data)
    return wheel_name
