#!/usr/bin/env python3
"""Lists every text the QML pages translate and checks the Chinese table.

A text counts when it is a string literal passed to qsTr, to QT_TR_NOOP (lists
whose entries go through qsTr later) or to trans.trans. Fails on a text the
table lacks, and on an entry without a Chinese value.

usage: page_texts_check.py QML_FOLDER TABLE.json
"""
import json
import pathlib
import re
import sys

LITERAL = re.compile(r'\b(?:qsTr|QT_TR_NOOP|trans\.trans)\(\s*"((?:[^"\\]|\\.)*)"')


def unescape(text):
    return json.loads('"' + text + '"')


def page_texts(folder):
    texts = {}
    for path in sorted(pathlib.Path(folder).rglob("*")):
        if path.suffix not in (".qml", ".js"):
            continue
        source = path.read_text(encoding="utf-8")
        for match in LITERAL.finditer(source):
            line = source.count("\n", 0, match.start()) + 1
            texts.setdefault(unescape(match.group(1)), f"{path}:{line}")
    return texts


def main():
    folder, table_path = sys.argv[1], sys.argv[2]
    table = json.loads(pathlib.Path(table_path).read_text(encoding="utf-8"))
    entries = {entry["key"]: entry["value"] for entry in table["trans"]}
    texts = page_texts(folder)
    if not texts:
        print(f"no translated texts found under {folder}")
        return 1
    failed = False
    for text, where in sorted(texts.items(), key=lambda item: item[1]):
        if text not in entries:
            print(f"missing from the table: {text!r} ({where})")
            failed = True
    for key, value in entries.items():
        if not value.strip():
            print(f"no translation for {key!r}")
            failed = True
    print(f"{len(texts)} page texts, {len(entries)} table keys")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
