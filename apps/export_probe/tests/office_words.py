#!/usr/bin/env python3
"""Reads an exported office or web file from outside, with Python's own archive, XML and HTML
readers, and prints its text: one line per paragraph, each line break inside a paragraph as a
line feed.

  office_words.py text FILE        the text of a .docx, .pptx or .html file
  office_words.py slides FILE      for a .pptx: a line "slides N" (N the slide count), then one
                                   line "outside SLIDE NAME Y CY HEIGHT" per shape whose frame
                                   passes the slide's foot or starts above its top
"""

import html.parser
import re
import sys
import xml.etree.ElementTree as ET
import zipfile

W = "{http://schemas.openxmlformats.org/wordprocessingml/2006/main}"
A = "{http://schemas.openxmlformats.org/drawingml/2006/main}"
P = "{http://schemas.openxmlformats.org/presentationml/2006/main}"


def docx_text(path):
    with zipfile.ZipFile(path) as z:
        root = ET.fromstring(z.read("word/document.xml"))
    lines = []
    for p in root.iter(W + "p"):
        out = ""
        for node in p.iter():
            if node.tag == W + "t":
                out += node.text or ""
            elif node.tag in (W + "br", W + "cr"):
                out += "\n"
            elif node.tag == W + "tab":
                out += "\t"
        lines.append(out)
    return "\n".join(lines)


def slide_names(z):
    names = [n for n in z.namelist() if re.fullmatch(r"ppt/slides/slide\d+\.xml", n)]
    return sorted(names, key=lambda n: int(re.search(r"(\d+)\.xml$", n).group(1)))


def pptx_text(path):
    lines = []
    with zipfile.ZipFile(path) as z:
        for name in slide_names(z):
            root = ET.fromstring(z.read(name))
            for p in root.iter(A + "p"):
                out = ""
                for node in p.iter():
                    if node.tag == A + "t":
                        out += node.text or ""
                    elif node.tag == A + "br":
                        out += "\n"
                lines.append(out)
    return "\n".join(lines)


def pptx_slides(path):
    with zipfile.ZipFile(path) as z:
        pres = ET.fromstring(z.read("ppt/presentation.xml"))
        height = int(pres.find(P + "sldSz").get("cy"))
        names = slide_names(z)
        print("slides", len(names))
        for number, name in enumerate(names, 1):
            root = ET.fromstring(z.read(name))
            for shape in root.iter():
                if shape.tag not in (P + "sp", P + "pic", P + "graphicFrame"):
                    continue
                off = shape.find(".//" + A + "off")
                ext = shape.find(".//" + A + "ext")
                label = shape.find(".//" + P + "cNvPr").get("name").replace(" ", "_")
                y, cy = int(off.get("y")), int(ext.get("cy"))
                if y < 0 or y + cy > height:
                    print("outside", number, label, y, cy, height)


class HtmlText(html.parser.HTMLParser):
    BLOCKS = {"p", "h1", "h2", "h3", "h4", "h5", "h6", "tr", "hr", "table", "li", "div"}

    def __init__(self):
        super().__init__()
        self.out = []
        self.skip = 0

    def handle_starttag(self, tag, attrs):
        if tag in ("style", "script", "title"):
            self.skip += 1
        elif tag in self.BLOCKS:
            self.out.append("\n")
        elif tag == "br":
            self.out.append("\n")
        elif tag == "td":
            self.out.append("\t")

    def handle_endtag(self, tag):
        if tag in ("style", "script", "title"):
            self.skip -= 1
        elif tag in self.BLOCKS:
            self.out.append("\n")

    def handle_data(self, data):
        if not self.skip:
            self.out.append(data)


def html_text(path):
    parser = HtmlText()
    with open(path, encoding="utf-8") as f:
        parser.feed(f.read())
    return "".join(parser.out)


def main(argv):
    if len(argv) != 3 or argv[1] not in ("text", "slides"):
        print(__doc__, file=sys.stderr)
        return 2
    path = argv[2]
    if argv[1] == "slides":
        pptx_slides(path)
        return 0
    if path.endswith(".docx"):
        text = docx_text(path)
    elif path.endswith(".pptx"):
        text = pptx_text(path)
    elif path.endswith(".html"):
        text = html_text(path)
    else:
        print("unknown file kind: " + path, file=sys.stderr)
        return 2
    sys.stdout.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
