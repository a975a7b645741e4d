#!/usr/bin/env python3
"""Set Alternate Text's preview in the real window, in Portuguese, on figures of every make.

alt_preview_window.py QUIRE OUT_DIR

Starts `quire --control cf --language pt-br figures.pdf`: three pages, the second turned a
quarter, with six tagged figures: a picture; a stroked arc whose top bulges far above its
ends, marked through a property list named in the page's Properties; a filled triangle on
the turned page; a square drawn inside a form XObject, whose marked content the figure names
with a Stm reference; a form XObject without a BBox; and the word "LOGO" whose extent only
the figure's layout attribute gives. "a11y.alt_text" opens "Definir texto alternativo";
"Próxima figura" walks the six. Each shows "Figura i de 6 na página p", no "Sem
pré-visualização", and the preview area holds the figure's own colour; the arc's first green
row lies below the area's top, so its top is not cut (screenshots alt-preview-1.png to
alt-preview-6.png). Then the outside tagged file issue21346.pdf of the corpus, when there,
shows its one figure (alt-preview-corpus.png). Exits 0 when every check holds, 77 when
xdotool is missing.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until, widget  # noqa: E402

CORPUS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "shared",
                      "corpus", "pdf", "issue21346.pdf")

RED, GREEN, BLUE, BLACK = (255, 0, 0), (0, 128, 0), (0, 0, 255), (0, 0, 0)
# Each figure: its page, a colour its preview must hold.
FIGURES = [(1, RED), (1, GREEN), (2, (204, 51, 51)), (3, BLUE), (3, (0, 153, 0)), (3, BLACK)]


def figures_pdf():
    picture = qw.stream(b"ff0000 00ff00 0000ff ffff00 00ffff ff00ff ffffff 000000 808080>",
                        b"/Type /XObject /Subtype /Image /Width 3 /Height 3 /ColorSpace /DeviceRGB "
                        b"/BitsPerComponent 8 /Filter /ASCIIHexDecode ")
    page1 = (b"/Figure << /MCID 0 >> BDC q 200 0 0 150 72 600 cm /Im1 Do Q EMC "
             b"/Figure /P0 BDC 8 w 0 0.5 0 RG 320 640 m 320 780 480 780 480 640 c S EMC")
    page2 = b"/Figure << /MCID 0 >> BDC 0.8 0.2 0.2 rg 72 500 m 272 500 l 172 700 l f EMC"
    page3 = (b"q 2 0 0 2 100 450 cm /Fm0 Do Q "
             b"/Figure << /MCID 1 >> BDC /Fm1 Do EMC "
             b"/Figure << /MCID 2 >> BDC BT /F1 48 Tf 80 110 Td (LOGO) Tj ET EMC")
    form0 = qw.stream(b"/Figure << /MCID 0 >> BDC 0 0 1 rg 0 0 100 100 re f EMC",
                      b"/Type /XObject /Subtype /Form /BBox [0 0 100 100] /StructParents 3 ")
    form1 = qw.stream(b"0 0.6 0 rg 300 200 150 100 re f", b"/Type /XObject /Subtype /Form ")
    return qw.pdf_file([
        b"<< /Type /Catalog /Pages 2 0 R /StructTreeRoot 10 0 R /MarkInfo << /Marked true >> "
        b"/Lang (pt-BR) >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R 5 0 R] /Count 3 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /StructParents 0 "
        b"/Resources << /XObject << /Im1 9 0 R >> /Properties << /P0 << /MCID 1 >> >> >> >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Rotate 90 /Contents 7 0 R "
        b"/StructParents 1 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 8 0 R /StructParents 2 "
        b"/Resources << /XObject << /Fm0 19 0 R /Fm1 20 0 R >> /Font << /F1 21 0 R >> >> >>",
        qw.stream(page1), qw.stream(page2), qw.stream(page3), picture,
        b"<< /Type /StructTreeRoot /K [11 0 R] /ParentTree 18 0 R >>",
        b"<< /S /Document /P 10 0 R /K [12 0 R 13 0 R 14 0 R 15 0 R 16 0 R 17 0 R] >>",
        b"<< /S /Figure /P 11 0 R /Pg 3 0 R /K 0 >>",
        b"<< /S /Figure /P 11 0 R /Pg 3 0 R /K 1 >>",
        b"<< /S /Figure /P 11 0 R /Pg 4 0 R /K 0 >>",
        b"<< /S /Figure /P 11 0 R /Pg 5 0 R /K << /Type /MCR /Pg 5 0 R /Stm 19 0 R /MCID 0 >> >>",
        b"<< /S /Figure /P 11 0 R /Pg 5 0 R /K 1 >>",
        b"<< /S /Figure /P 11 0 R /Pg 5 0 R /K 2 /A << /O /Layout /BBox [72 90 300 160] >> >>",
        b"<< /Nums [0 [12 0 R 13 0 R] 1 [14 0 R] 2 [null 16 0 R 17 0 R] 3 [15 0 R]] >>",
        form0, form1,
        b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    ])


def near(pixel, colour, slack=40):
    return all(abs(a - b) <= slack for a, b in zip(pixel, colour))


def preview_rows(q, label, out_dir, name):
    """The rows of RGBA bytes of the preview area under the figure's label (its 380 × 220
    points inside the frame's margin of 8), and the screenshot OUT_DIR/`name`."""
    qw.steady_shot(q, out_dir, name)
    x0, _, _, y1 = widget(q, "Label", label)["rect"]
    top = y1 + 6 + 8
    data, _, _ = q.screenshot(None, [x0 + 8, top, x0 + 8 + 380, top + 220])
    return qw.png_pixels(data)[2]


def rows_with(rows, colour):
    return [y for y, row in enumerate(rows)
            if any(near(row[i:i + 3], colour) for i in range(0, len(row), 4))]


def walk_figures(q, window, out_dir):
    if not qw.command_opens(q, "a11y.alt_text", "AltText", "\"a11y.alt_text\" opens the dialog"):
        return
    template = qw.pt("Figure {i} of {n}{page}")
    on_page = qw.pt(" on page {p}")
    for i, (page, colour) in enumerate(FIGURES, 1):
        label = (template.replace("{i}", str(i)).replace("{n}", str(len(FIGURES)))
                 .replace("{page}", on_page.replace("{p}", str(page))))
        if not check(wait_until(f"figure {i} is shown", 10, lambda: widget(q, "Label", label)),
                     f"the dialog says \"{label}\""):
            return
        frames = wait_until(f"figure {i}'s preview", 10,
                            lambda: widget(q, "Label", qw.pt("No preview")) is None)
        check(frames, f"figure {i} has its preview, not \"{qw.pt('No preview')}\"")
        rows = preview_rows(q, label, out_dir, f"alt-preview-{i}.png")
        found = rows_with(rows, colour)
        check(found, f"figure {i}'s preview holds its colour {colour}")
        if i == 2 and found:
            check(found[0] >= 3, f"the arc's top is inside the preview (first green row {found[0]})")
        if i < len(FIGURES):
            qw.pressed(q, "Button", qw.pt("Next figure"))


def corpus_figure(q, window, out_dir):
    if not qw.command_opens(q, "a11y.alt_text", "AltText", "\"a11y.alt_text\" opens the dialog"):
        return
    label = qw.pt("Figure {i} of {n}{page}").replace("{i}", "1").replace("{n}", "1").replace(
        "{page}", qw.pt(" on page {p}").replace("{p}", "1"))
    check(wait_until("the figure is shown", 10, lambda: widget(q, "Label", label)),
          f"the corpus file's dialog says \"{label}\"")
    check(wait_until("its preview", 10, lambda: widget(q, "Label", qw.pt("No preview")) is None),
          "the corpus file's figure has its preview")
    qw.steady_shot(q, out_dir, "alt-preview-corpus.png")


def main():
    runs = [qw.Run("figures.pdf", figures_pdf(), walk_figures, language="pt-br")]
    if os.path.exists(CORPUS):
        with open(CORPUS, "rb") as f:
            runs.append(qw.Run("issue21346.pdf", f.read(), corpus_figure, language="pt-br"))
    return qw.documents_in_turn(*runs, tools=("xdotool",))


if __name__ == "__main__":
    sys.exit(main())
