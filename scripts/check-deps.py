#!/usr/bin/env python3
"""Checks that every component folder declares exactly the components its sources include.

A component folder is one whose CMakeLists.txt calls component(<target> ...). For each
`#include "<folder>/<file>"` of another component folder:
  - a header (*.h) needs the folder's target in PUBLIC_DEPS,
  - a source (*.cpp, program entries included) needs it in PUBLIC_DEPS or DEPS,
  - a test file (*_test.cpp, *_testing.h, *_testing.cpp) needs it in any of
    PUBLIC_DEPS, DEPS or TEST_DEPS; an include of another folder's *_testing.h
    needs <target>_testing in TEST_DEPS.
The folder testing/ is test support as a whole: only test files include it, and
they need its target in TEST_DEPS.
Every declared component must be included by a file of the matching kind.
A component's SUBDIRS are part of its folder. With LAYERED its SUBDIRS are
listed from the lowest layer up, and a file of one (tests included) includes
nothing from a SUBDIR listed after its own.
Other entries (ZLIB::ZLIB, ${TCL_LIBRARY}, ...) are not checked.
The shared ground stands below both solvers: nothing under ground/ includes a
file of fluvane/ or strakon/, and nothing under strakon/ includes fluvane/.
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SKIP = {"build", ".git"}
SUPPORT = "testing"  # the folder of the shared test support
KEYWORDS = ("PUBLIC_DEPS", "DEPS", "TEST_DEPS", "INCLUDES", "PROGRAMS", "HARNESSES", "SUBDIRS")
FLAGS = ("LAYERED",)
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
# folder prefix -> folder prefixes its files may not include
FORBIDDEN = {
    "ground/": ("fluvane/", "strakon/"),
    "strakon/": ("fluvane/",),
}


def components():
    """folder -> (target, {keyword: [entries]})"""
    found = {}
    for top, dirs, files in os.walk(ROOT):
        dirs[:] = sorted(d for d in dirs if d not in SKIP)
        if "CMakeLists.txt" not in files:
            continue
        with open(os.path.join(top, "CMakeLists.txt")) as f:
            text = re.sub(r"#.*", "", f.read())
        call = re.search(r"\bcomponent\(([^)]*)\)", text)
        if not call:
            continue
        words = call.group(1).split()
        lists = {k: [] for k in KEYWORDS + FLAGS}
        current = None
        for w in words[1:]:
            if w in FLAGS:
                lists[w] = [True]
                current = None
            elif w in KEYWORDS:
                current = w
            elif current:
                lists[current].append(w)
        found[os.path.relpath(top, ROOT)] = (words[0], lists)
    return found


def owning_folder(folder, comps):
    """The component folder that holds folder, itself or as one of its SUBDIRS."""
    if folder in comps:
        return folder
    parent, sub = os.path.split(folder)
    if parent in comps and sub in comps[parent][1]["SUBDIRS"]:
        return parent
    return folder


def files_of(folder, lists):
    """The sources of a component: its folder's and its SUBDIRS'."""
    for sub in [""] + lists["SUBDIRS"]:
        where = os.path.join(folder, sub) if sub else folder
        for name in sorted(os.listdir(os.path.join(ROOT, where))):
            if name.endswith((".h", ".cpp")):
                yield name, os.path.join(where, name)


def layer_errors(folder, lists):
    """Includes against the order of a LAYERED component's SUBDIRS."""
    if not lists["LAYERED"]:
        return []
    rank = {os.path.join(folder, sub): i for i, sub in enumerate(lists["SUBDIRS"])}
    errors = []
    for _, path in files_of(folder, lists):
        here = rank.get(os.path.dirname(path))
        with open(os.path.join(ROOT, path), errors="replace") as f:
            includes = INCLUDE.findall(f.read())
        for inc in includes:
            there = rank.get(os.path.dirname(inc))
            if here is not None and there is not None and there > here:
                errors.append(
                    f'{path}: #include "{inc}": {os.path.dirname(path)} stands below {os.path.dirname(inc)} '
                    f"(SUBDIRS of {folder} run from the lowest layer up)"
                )
    return errors


def kind(name):
    if name.endswith("_test.cpp") or "_testing." in name:
        return "test"
    return "header" if name.endswith(".h") else "source"


ALLOWED = {
    "header": ("PUBLIC_DEPS",),
    "source": ("PUBLIC_DEPS", "DEPS"),
    "test": ("PUBLIC_DEPS", "DEPS", "TEST_DEPS"),
}


def main():
    comps = components()
    targets = {t for t, _ in comps.values()}
    errors = []
    for folder, (target, lists) in sorted(comps.items()):
        cmake = os.path.join(folder, "CMakeLists.txt")
        errors += layer_errors(folder, lists)
        used = {k: set() for k in ALLOWED}
        for name, path in files_of(folder, lists):
            with open(os.path.join(ROOT, path), errors="replace") as f:
                includes = INCLUDE.findall(f.read())
            k = kind(name)
            for inc in includes:
                barred = [p for f, ps in FORBIDDEN.items() if path.startswith(f) for p in ps if inc.startswith(p)]
                if barred:
                    errors.append(f'{path}: #include "{inc}": {path.split("/")[0]}/ may not include {barred[0]}')
                    continue
                owner = owning_folder(os.path.dirname(inc), comps)
                if owner == folder or "/" not in inc:
                    continue
                if owner not in comps:
                    if os.path.isdir(os.path.join(ROOT, owner)):
                        errors.append(f'{path}: #include "{inc}": {owner} is not a component')
                    continue
                need = comps[owner][0]
                where = ALLOWED[k]
                if inc.endswith("_testing.h") or owner == SUPPORT:
                    if k != "test":
                        errors.append(f'{path}: #include "{inc}": test support outside a test file')
                        continue
                    if owner != SUPPORT:
                        need += "_testing"
                    where = ("TEST_DEPS",)
                used[k].add(need)
                if not any(need in lists[w] for w in where):
                    errors.append(f'{path}: #include "{inc}": add {need} to {" or ".join(where)} in {cmake}')
        # Every declared component is included by a file of its kind.
        for keyword, kinds in (("PUBLIC_DEPS", ("header",)), ("DEPS", ("source",)), ("TEST_DEPS", ("test",))):
            for dep in lists[keyword]:
                base = dep[: -len("_testing")] if dep.endswith("_testing") else dep
                if base not in targets:
                    continue
                if not any(dep in used[k] for k in kinds):
                    hint = ""
                    if keyword != "TEST_DEPS" and dep in used["test"]:
                        hint = " (only tests include it: move it to TEST_DEPS)"
                    elif keyword == "DEPS" and dep in used["header"]:
                        hint = " (a header includes it: move it to PUBLIC_DEPS)"
                    errors.append(f"{cmake}: {keyword} names {dep}, which no {kinds[0]} of {folder} includes{hint}")
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"check-deps: {len(errors)} dependency error(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
