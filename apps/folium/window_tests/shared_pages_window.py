#!/usr/bin/env python3
"""A page object listed twice in /Kids, in the real window, judged by qpdf.

shared_pages_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en shared.pdf`, whose /Kids is [3 0 R 3 0 R 4 0 R]
(a red page listed twice, then a blue one): the window counts three pages, as qpdf does.
It goes to page 2, runs page.rotate (the command the page menus and the toolbar run) and
saves with file.save: qpdf checks the file without a warning and reads /Rotate 90 on the
second page only. The screenshot shared-pages.png in OUT_DIR shows the turned page.
Exits 0 when every check holds.
"""

import json
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

check, wait_until = qw.check, qw.wait_until


def shared_pdf():
    red = qw.stream(b"1 0 0 rg 20 20 572 752 re f")
    blue = qw.stream(b"0 0 1 rg 20 20 572 752 re f")
    return qw.pdf_file([b"<< /Type /Catalog /Pages 2 0 R >>",
                        b"<< /Type /Pages /Kids [3 0 R 3 0 R 4 0 R] /Count 3 >>",
                        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R >>",
                        b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 6 0 R >>",
                        red, blue])


def qpdf_rotations(path):
    shown = qw.qpdf("--json", "--json-key=pages", "--json-key=qpdf", path)
    check(shown.returncode == 0, f"qpdf --json reads {path} without a warning: {shown.stderr}")
    data = json.loads(shown.stdout) if shown.stdout else {}
    objects = data.get("qpdf", [{}, {}])[1]
    return [int(objects.get("obj:" + p["object"], {}).get("value", {}).get("/Rotate", 0))
            for p in data.get("pages", [])]


def main():
    if qw.missing("qpdf"):
        return 77
    quire, out_dir = qw.arguments()
    data = shared_pdf()
    probe = tempfile.mkdtemp(prefix="quire-shared-")
    original = os.path.join(probe, "shared.pdf")
    with open(original, "wb") as f:
        f.write(data)
    qpdf_count = int(qw.qpdf("--show-npages", original).stdout.strip() or 0)
    shutil.rmtree(probe)

    def body(q, window):
        state = qw.wait_documents(q, "shared.pdf is open")
        if not state:
            q.call("ui.quit")
            return
        shown = state["documents"][0]["pages"]
        check(shown == qpdf_count == 3, f"the window counts the pages as qpdf ({qpdf_count}): {shown}")
        q.call("ui.set", {"key": "page", "value": "2"})
        check(wait_until("the view shows page 2", 10, lambda: q.call("ui.state")["active"]["page"] == 2),
              "the view goes to page 2")
        qw.run_command(q, "page.rotate")
        check(wait_until("the rotation lands", 20, lambda: q.call("ui.state")["documents"][0]["dirty"]),
              "the document is changed by the rotation")
        check(q.call("ui.state")["documents"][0]["pages"] == 3, "still three pages")
        qw.run_command(q, "file.save")
        check(wait_until("the file is saved", 30, lambda: not q.call("ui.state")["documents"][0]["dirty"]),
              "file.save writes the file")
        q.screenshot(os.path.join(out_dir, "shared-pages.png"))
        q.call("ui.quit")

    window = qw.session(quire, {"shared.pdf": data}, body)
    saved = window.path("shared.pdf")
    qw.qpdf_checked(saved)
    rotations = qpdf_rotations(saved)
    check(rotations == [0, 90, 0], f"qpdf reads the turn on page 2 only: {rotations}")
    return qw.outcome(window.work)


if __name__ == "__main__":
    sys.exit(main())
