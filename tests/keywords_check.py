#!/usr/bin/env python3
"""Checks docs/keywords.md against the data-file readers of fluvane and
strakon: every keyword that a reader asks for (a word handed to the reader's
keyword calls, or an entry of a keyword table in a reader's source) has an
entry in the reference, and every entry names a keyword that a reader still
asks for. Usage: keywords_check.py REPOSITORY [--list]
"""
import pathlib
import re
import sys

WORD = re.compile(r'^[A-Za-z][A-Za-z0-9_.+-]*$')
LITERAL = re.compile(r'"((?:[^"\\]|\\.)*)"')

# fluvane: the data-file reader's keyword calls (fluvane/input/input.h), the
# boundary block's value readers, the definitions' solver cards and their
# result-improvement levels.
FLUVANE_CALLS = re.compile(
    r'\b(?:ExpectCard|IsCard|HasWord|GiveNumberCount|GiveWord|GiveWordAfter|GiveInt|GiveIntMin|GiveIntVec|'
    r'GiveReal|GiveRealIf|GiveRealMin|GiveReaVec|GiveReaVecScaled|GiveFunctionWord|GiveFunction|'
    r'FindWithNumbers|GiveRealOrBare|GiveReaVecOrBare|SkipFunction|Value|Values|has|solver|level)'
    r'\((?:[^,()"]*,\s*)?"([^"]*)"')
# strakon: the model reader's word comparisons and value readers.
STRAKON_CALLS = re.compile(
    r'\b(?:EqualNoCase|StartsNoCase|FindWord|KeywordValue|IntValue|RealValue|NamedValue|OptionalValue|'
    r'OptionValue|ReadKeyword|ExpectWord|IsKeyword)\((?:[^,()"]*,\s*)?"([^"]*)"')
# A table of words: a braced initializer of an array (or of pairs) whose
# entries start with a text.
TABLE = re.compile(r'(?:(\w+)\s*\[\s*\w*\s*\](?:\s*\[\s*\w*\s*\])?\s*=\s*|std::pair\s*)\{', re.S)
# Tables of texts that are not words of the file: the names that fluvane
# gives to a set's property functions, which the file numbers "(n)".
NOT_KEYWORDS = {"kFieldNames"}

FLUVANE_READERS = [
    "fluvane/driver/problem.cpp", "fluvane/input/input.cpp", "fluvane/input/solvercard.cpp",
    "fluvane/mesh/mesh.cpp",
    "fluvane/domain/model/problemoptions.cpp", "fluvane/domain/model/fluiddomain.cpp",
    "fluvane/domain/model/fluidfunction.cpp", "fluvane/domain/model/fluidmesh.cpp",
    "fluvane/domain/model/soliddomain.cpp", "fluvane/domain/model/totaldomain.cpp",
    "fluvane/domain/model/bodymesh.cpp", "fluvane/domain/boundaries/boundaryblock.cpp",
    "fluvane/domain/model/freesmesh.cpp", "fluvane/domain/model/interfmesh.cpp",
    "fluvane/domain/model/mbodymesh.cpp", "fluvane/domain/model/walllaw.cpp",
    "fluvane/domain/model/fluxmesh.cpp", "fluvane/domain/model/phiproblem.cpp",
]


def braced(text, start):
    """The text of the braces that open at start, with nested braces."""
    depth = 0
    for i in range(start, len(text)):
        if text[i] == '{':
            depth += 1
        elif text[i] == '}':
            depth -= 1
            if depth == 0:
                return text[start:i + 1]
    return text[start:]


def without_comments(text):
    return re.sub(r'//[^\n]*', '', text)


def table_words(text):
    words = set()
    for m in TABLE.finditer(text):
        if m.group(1) in NOT_KEYWORDS:
            continue
        body = braced(text, m.end() - 1)
        for entry in re.findall(r'\{\s*"([^"]*)"', body) + [s for s in LITERAL.findall(body)]:
            if WORD.match(entry):
                words.add(entry)
    return words


def letter_keys(text):
    """The material keys that the reader tells apart by their first letter
    (E, I, G, ... in ValueOfLetterKey)."""
    body = re.search(r'ValueOfLetterKey\(std::string_view[^{]*\{(.*?)\n\}', text, re.S)
    return set(re.findall(r"case '([A-Za-z])':", body.group(1))) - {"e", "i", "g", "j", "a"} if body else set()


def keywords(root, readers, calls):
    found = {}
    for name in readers:
        text = without_comments((root / name).read_text(encoding='utf-8'))
        for word in set(calls.findall(text)) | table_words(text) | letter_keys(text):
            if WORD.match(word):
                found.setdefault(word, name)
    return found


def strakon_readers(root):
    """The model reader's sources; the steel profile table holds data (the
    profiles' names), not keywords."""
    return sorted(str(p.relative_to(root)) for p in (root / "strakon/model").glob("*.cpp")
                  if not p.name.endswith("_test.cpp") and p.name != "steelprofiletable.cpp")


def documented(root):
    """Keywords of docs/keywords.md by program: the first cell of each table row."""
    docs = {"fluvane": set(), "strakon": set()}
    program = None
    for line in (root / "docs/keywords.md").read_text(encoding='utf-8').splitlines():
        if line.startswith("## "):
            program = line[3:].split()[0].lower()
        elif program in docs and line.startswith("| `"):
            docs[program].update(re.findall(r'`([^`]+)`', line.split("|")[1]))
    return docs


def main():
    root = pathlib.Path(sys.argv[1]).resolve()
    found = {"fluvane": keywords(root, FLUVANE_READERS, FLUVANE_CALLS),
             "strakon": keywords(root, strakon_readers(root), STRAKON_CALLS)}
    if "--list" in sys.argv:
        for program, words in found.items():
            for word, where in sorted(words.items(), key=lambda w: (w[1], w[0].lower())):
                print(program, word, where)
        return 0
    docs = documented(root)
    failures = 0
    for program, words in found.items():
        for word in sorted(set(words) - docs[program]):
            print(f"{program}: keyword {word} ({words[word]}) has no entry in docs/keywords.md")
            failures += 1
        for word in sorted(docs[program] - set(words)):
            print(f"{program}: docs/keywords.md names {word}, which no reader asks for")
            failures += 1
    print(f"{sum(len(w) for w in found.values())} keywords, {failures} mismatch(es)")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
