#!/usr/bin/env python3
"""Exporting from the real window, judged by outside programs.

    export_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en Doc.pdf`: two Letter pages, a title ("Quarterly
Report", with the same /Title) and body text on the first with an embedded JPEG picture,
body text on the second. A stand-in file picker answers the save and folder questions.
"Export to Word…" from the palette writes Doc.docx where the save dialog points, with
"Exported to …"; LibreOffice (`soffice --headless --convert-to pdf`) opens it and pdftotext
reads the words of both pages in order, and python3-docx reads its paragraphs. "export.text"
shows the Export to Text dialog; Export asks for a folder and writes Doc.txt with a form
feed between the pages. "export.image" at its 150 pixels/inch writes Doc_page_1.png and
Doc_page_2.png of 1275 x 1650 pixels; "export.all_images" writes Doc_Page_1_Image_0001.jpg,
byte for byte the JPEG `pdfimages -j` extracts. Screenshots of the three dialog kinds:
OUT_DIR/export-image.png, export-text.png, export-all-images.png. Exits 0 when every check
holds, 77 without xdotool, soffice, pdftotext, pdftoppm or pdfimages.
"""

import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402


def tool(*argv, **options):
    return subprocess.run(list(argv), capture_output=True, **options)


def jpeg_picture(work):
    """A small JPEG file: a coloured page drawn by pdftoppm."""
    pdf = os.path.join(work, "picture.pdf")
    with open(pdf, "wb") as f:
        f.write(qw.pages_pdf([b"0.2 0.5 0.8 rg 0 0 612 792 re f 0.9 0.3 0.1 rg 100 100 300 300 re f"]))
    tool("pdftoppm", "-jpeg", "-r", "8", "-singlefile", pdf, os.path.join(work, "picture"))
    with open(os.path.join(work, "picture.jpg"), "rb") as f:
        return f.read()


def document(jpeg):
    """Doc.pdf: the title and body on page 1 with the picture, more body on page 2."""
    width, height = jpeg_size(jpeg)
    first = (b"BT /F2 28 Tf 72 700 Td (Quarterly Report) Tj ET "
             b"BT /F1 12 Tf 72 660 Td (The harvest grew this year across every field.) Tj ET "
             b"q 200 0 0 150 72 450 cm /Im1 Do Q")
    second = b"BT /F1 12 Tf 72 700 Td (The second page closes the report.) Tj ET"
    fonts = (b"/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> "
             b"/F2 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica-Bold >> >>")
    objects = [
        b"<< /Type /Catalog /Pages 2 0 R >>",
        b"<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << "
        + fonts + b" /XObject << /Im1 7 0 R >> >> >>",
        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R /Resources << "
        + fonts + b" >> >>",
        qw.stream(first),
        qw.stream(second),
        b"<< /Type /XObject /Subtype /Image /Width %d /Height %d /ColorSpace /DeviceRGB "
        b"/BitsPerComponent 8 /Filter /DCTDecode /Length %d >>\nstream\n" % (width, height, len(jpeg))
        + jpeg + b"\nendstream",
        b"<< /Title (Quarterly Report) >>",
    ]
    pdf = qw.pdf_file(objects)
    # The trailer names the information dictionary.
    return pdf.replace(b"/Root 1 0 R", b"/Root 1 0 R /Info 8 0 R", 1)


def jpeg_size(data):
    """Width and height from a JPEG's first frame header."""
    at = 2
    while at + 9 < len(data):
        marker, length = data[at + 1], int.from_bytes(data[at + 2:at + 4], "big")
        if 0xC0 <= marker <= 0xCF and marker not in (0xC4, 0xC8, 0xCC):
            return int.from_bytes(data[at + 7:at + 9], "big"), int.from_bytes(data[at + 5:at + 7], "big")
        at += 2 + length
    return 1, 1


def dialog_shows(q, title, shot):
    """Waits for the Export dialog titled `title` and takes its screenshot."""
    shown = wait_until(f"{title} shows", 20, lambda: q.call("ui.inspect", {"query": title})["widgets"])
    check(shown is not None, f"the {title} dialog shows")
    qw.frames(q)
    q.screenshot(shot)
    return shown is not None


def press_export(q):
    button = qw.widget(q, "Button", "Export")
    if check(button is not None and not button.get("disabled"), f"an enabled Export button: {button}"):
        q.call("ui.click", {"id": button["id"]})
        check(wait_until("the dialog closes", 10, lambda: q.call("ui.state").get("dialog") is None),
              "Export closes the dialog")


def notice_is(q, text):
    return wait_until(f"the notice {text!r}", 30, lambda: q.call("ui.state").get("notice") == text)


def judge_docx(docx, work):
    converted = os.path.join(work, "converted")
    os.makedirs(converted, exist_ok=True)
    profile = "file://" + os.path.join(work, "lo-profile")
    run = tool("soffice", f"-env:UserInstallation={profile}", "--headless", "--convert-to", "pdf",
               "--outdir", converted, docx, timeout=240)
    pdf = os.path.join(converted, "Doc.pdf")
    if not check(run.returncode == 0 and os.path.exists(pdf),
                 f"LibreOffice opens Doc.docx: {run.stdout!r} {run.stderr!r}"):
        return
    words = " ".join(tool("pdftotext", pdf, "-", text=True).stdout.split())
    want = ["Quarterly Report", "The harvest grew this year across every field.",
            "The second page closes the report."]
    places = [words.find(w) for w in want]
    check(all(p >= 0 for p in places) and places == sorted(places),
          f"pdftotext of LibreOffice's PDF holds the words in order: {words!r}")
    read = tool("/usr/bin/python3", "-c",
                "import sys, docx\n"
                "for p in docx.Document(sys.argv[1]).paragraphs:\n"
                "    print(p.text)\n", docx, text=True)
    paragraphs = [p for p in read.stdout.split("\n") if p.strip()]
    check(read.returncode == 0 and "Quarterly Report" in paragraphs and
          "The second page closes the report." in paragraphs,
          f"python3-docx reads the paragraphs: {paragraphs!r} {read.stderr!r}")


def run(q, window, out_dir, work, jpeg):
    if not qw.wait_documents(q, "Doc.pdf is open"):
        q.call("ui.quit")
        return
    qw.drawn_page(q)
    x = qw.focused(window)

    # Word, from the palette: the file is written where the save dialog points.
    docx = os.path.join(work, "out", "Doc.docx")
    qw.from_palette(q, x, "Export to Word")
    if check(wait_until("Doc.docx is written", 60, lambda: os.path.exists(docx)), "Doc.docx is written"):
        check(notice_is(q, f"Exported to {docx}"), "the notice names the file")
        judge_docx(docx, work)

    # Text: the dialog, then the folder.
    text_dir = os.path.join(work, "text")
    q.call("ui.command", {"id": "export.text"})
    if dialog_shows(q, "Export to Text", os.path.join(out_dir, "export-text.png")):
        check(qw.widget(q, "Button", "PNG") is None, "the text dialog has no format row")
        press_export(q)
        txt = os.path.join(text_dir, "Doc.txt")
        if check(wait_until("Doc.txt is written", 30, lambda: os.path.exists(txt)), "Doc.txt is written"):
            check(notice_is(q, f"Exported the text of 2 pages to {text_dir}"), "the text notice")
            with open(txt, encoding="utf-8") as f:
                pages = f.read().split("\f")
            check(len(pages) == 2 and "Quarterly Report" in pages[0] and "second page" in pages[1],
                  f"a form feed between the two pages: {pages!r}")

    # Page images at the dialog's 150 pixels/inch.
    image_dir = os.path.join(work, "images")
    q.call("ui.command", {"id": "export.image"})
    if dialog_shows(q, "Export to Image", os.path.join(out_dir, "export-image.png")):
        resolution = qw.widget(q, "Button", "Resolution")
        check(resolution is not None and resolution.get("value") == "150 pixels/inch",
              f"150 pixels/inch is chosen: {resolution}")
        press_export(q)
        names = [os.path.join(image_dir, f"Doc_page_{n}.png") for n in (1, 2)]
        if check(wait_until("both images are written", 60, lambda: all(os.path.exists(n) for n in names)),
                 f"Doc_page_1.png and Doc_page_2.png: {os.listdir(image_dir) if os.path.isdir(image_dir) else []}"):
            check(notice_is(q, f"Exported 2 images to {image_dir}"), "the images notice")
            for name in names:
                with open(name, "rb") as f:
                    size = qw.png_size(f.read())
                check(size == (1275, 1650), f"{os.path.basename(name)} is 1275 x 1650: {size}")

    # The embedded picture, as it is stored.
    picture_dir = os.path.join(work, "pictures")
    q.call("ui.command", {"id": "export.all_images"})
    if dialog_shows(q, "Export All Images", os.path.join(out_dir, "export-all-images.png")):
        press_export(q)
        written = os.path.join(picture_dir, "Doc_Page_1_Image_0001.jpg")
        if check(wait_until("the picture is written", 30, lambda: os.path.exists(written)),
                 "Doc_Page_1_Image_0001.jpg is written"):
            check(notice_is(q, f"Exported 1 image to {picture_dir}"), "the pictures notice")
            extracted = os.path.join(work, "pdfimages")
            os.makedirs(extracted, exist_ok=True)
            tool("pdfimages", "-j", window.path("Doc.pdf"), os.path.join(extracted, "im"))
            with open(os.path.join(extracted, "im-000.jpg"), "rb") as f:
                theirs = f.read()
            with open(written, "rb") as f:
                ours = f.read()
            check(ours == theirs == jpeg, "the JPEG is written as pdfimages -j extracts it")
    q.call("ui.quit")


def main():
    def runs(work, picker):
        picker.answer(os.path.join(qw.made_folder(work, "out"), "Doc.docx"))
        for folder in ("text", "images", "pictures"):
            picker.answer(qw.made_folder(work, folder))
        jpeg = jpeg_picture(tempfile.mkdtemp(dir=work))
        return [qw.Whole({"Doc.pdf": document(jpeg)}, lambda q, w, out_dir: run(q, w, out_dir, work, jpeg))]
    return qw.with_picker("quire-window-export-", runs,
                          tools=("xdotool", "soffice", "pdftotext", "pdftoppm", "pdfimages"))


if __name__ == "__main__":
    sys.exit(main())
