#!/usr/bin/env python3
"""A hostile dynamic XFA form laid out as a job while the window goes on answering, in the
real window.

xfa_layout_window.py QUIRE OUT_DIR

Two sessions of `quire --control cf --language en hostile.pdf`, whose one draw is 0.01 inch
wide and holds 200,000 characters: laid out one character a line it would run past the
500-page limit. In the first, while the form is being laid out the window keeps answering
ui.state, and the band over the placeholder page shows the layout's progress with Cancel
(screenshot xfa-layout-running.png); once the job gives up at the limit the band says why
(screenshot xfa-layout-refused.png). In the second, the band's Cancel stops the layout, and
the band says it was stopped (screenshot xfa-layout-stopped.png). Exits 0 when every check
holds.
"""

import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402
from quire_window import check, wait_until  # noqa: E402

PROGRESS = qw.LAYOUT_PROGRESS
REFUSED = ("This dynamic XFA form could not be laid out: the form lays out to more than 500 pages. "
           "What you see is the file's placeholder page.")
STOPPED = ("This dynamic XFA form could not be laid out: the layout was stopped. "
           "What you see is the file's placeholder page.")


def hostile_pdf():
    draw = b"<draw name=\"d\" w=\"0.01in\"><value><text>" + b"x" * 200000 + b"</text></value></draw>"
    return qw.letter_form_pdf(draw, b"")


progress_band = qw.layout_band


def answers_while_laying_out(q, out_dir, shot):
    """ui.state answers again and again while the band shows the layout's progress; the
    longest answer's time is printed. The progress widget, or None."""
    band = None
    longest = 0.0
    for _ in range(10):
        start = time.monotonic()
        state = q.call("ui.state")
        longest = max(longest, time.monotonic() - start)
        check(len(state["documents"]) == 1, "the placeholder is open while the form lays out")
        band = band or progress_band(q)
    print(f"the longest ui.state answer while laying out: {longest:.2f} s")
    check(band is not None, f"the band shows the layout's progress (\"{PROGRESS}…\")")
    if band is not None:
        q.screenshot(os.path.join(out_dir, shot))
    return band


def placeholder_open(q):
    """Waits for the placeholder's tab, the form still being laid out (ui.state says so)."""
    state = wait_until("the placeholder opens", 60,
                       lambda: (lambda s: s if s["documents"] else None)(q.call("ui.state")))
    return check(state and state["documents"][0]["laying_out"], "ui.state says the form is being laid out")


def gives_up_at_the_limit(q, _window, out_dir):
    placeholder_open(q)
    check(wait_until("the layout job runs", 60, lambda: progress_band(q)), "the layout runs as a job")
    answers_while_laying_out(q, out_dir, "xfa-layout-running.png")
    check(wait_until("the layout gives up", 240, lambda: qw.widget(q, "Group", REFUSED)),
          f"the band says why: \"{REFUSED}\"")
    check(not q.call("ui.state")["documents"][0]["laying_out"], "ui.state says the layout has ended")
    qw.steady_shot(q, out_dir, "xfa-layout-refused.png")
    q.call("ui.quit")


def cancelled(q, _window, out_dir):
    placeholder_open(q)
    check(wait_until("the layout job runs", 60, lambda: progress_band(q)), "the layout runs as a job")
    cancel = qw.widget(q, "Button", "Cancel")
    if check(cancel is not None, "the band offers Cancel"):
        q.call("ui.click", {"id": cancel["id"]})
    check(wait_until("the layout stops", 60, lambda: qw.widget(q, "Group", STOPPED)),
          f"the band says the layout was stopped: \"{STOPPED}\"")
    qw.steady_shot(q, out_dir, "xfa-layout-stopped.png")
    q.call("ui.quit")


def main():
    return qw.documents_in_turn(
        qw.Whole({"hostile.pdf": hostile_pdf()}, gives_up_at_the_limit, prefix="quire-xfa-layout-"),
        qw.Whole({"hostile.pdf": hostile_pdf()}, cancelled, prefix="quire-xfa-cancel-"))


if __name__ == "__main__":
    sys.exit(main())
