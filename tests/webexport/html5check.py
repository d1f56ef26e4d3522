#!/usr/bin/env python3
"""Parses each file given as HTML5 and prints every parse error; exits 1 when there is one.

With --event-attributes first, prints instead every element that carries an event attribute
("on..."): no page of a gallery has one, so any there came from outside.
"""
import sys

import html5lib

arguments = sys.argv[1:]
events = arguments[:1] == ["--event-attributes"]
if events:
    arguments = arguments[1:]
failed = False
for path in arguments:
    with open(path, "rb") as page:
        parser = html5lib.HTMLParser(strict=False, namespaceHTMLElements=False)
        document = parser.parse(page, transport_encoding="utf-8")
    if events:
        for element in document.iter():
            for name in element.attrib:
                if isinstance(name, str) and name.lower().startswith("on"):
                    failed = True
                    print(f"{path}: <{element.tag}> carries {name}")
        continue
    for position, code, data in parser.errors:
        failed = True
        print(f"{path}:{position[0]}:{position[1]}: {code} {data}")
sys.exit(1 if failed else 0)
