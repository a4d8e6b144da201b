#!/usr/bin/python3
"""A second reader of vCards, independent of the program: python-vobject reads the
file and this prints what it found, one "NAME=value" line each, in a fixed order
(telephone numbers as TEL[TYPES], types sorted and in capitals).

usage: vcard_reference.py FILE.vcf
"""
import sys

import vobject


def values(card, name):
    return card.contents.get(name, [])


def main(path):
    with open(path, encoding="utf-8", newline="") as f:
        card = vobject.readOne(f.read())
    out = []
    for n in values(card, "n"):
        out.append("N.family=" + n.value.family)
        out.append("N.given=" + n.value.given)
    for name in ("fn", "x-phonetic-last-name", "x-phonetic-first-name", "sort-string", "title",
                 "email", "url"):
        for line in values(card, name):
            out.append(name.upper() + "=" + line.value)
    for org in values(card, "org"):
        out.append("ORG=" + ";".join(org.value))
    for tel in values(card, "tel"):
        types = sorted(t.upper() for t in tel.params.get("TYPE", []))
        out.append("TEL[" + ",".join(types) + "]=" + tel.value)
    for adr in values(card, "adr"):
        out.append("ADR.street=" + adr.value.street)
    sys.stdout.write("".join(line.replace("\n", "\\n") + "\n" for line in out))


if __name__ == "__main__":
    main(sys.argv[1])
