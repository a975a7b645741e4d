#!/usr/bin/env python3
"""What the real window costs in time, memory and processor, beside the PDF viewers
installed on the same display (evince, zathura, mupdf-x11), run under a display of its own:

    scripts/with-display --screen 1280x1024x24 bench/window_costs.py QUIRE [options]

    --rounds N    start-up rounds per program, alternating between the programs (default 5)
    --pages N...  Page Down presses after which the memory is read (default 100 200 300)
    --cycles N    rounds of "10 tabs open, 9 closed" (default 3)
    --big FILE    also the first page and the peak memory on FILE
    --only NAME   measure only the named programs (quire, evince, zathura, mupdf)
    --skip PART   leave out start, paging, tabs (the big file runs only with --big)
    --renderer R  start Quire with FOLIUM_RENDERER=R (gl, vulkan) instead of its own choice
    --settle S    seconds after the first page at which the settled RSS is read (default 10)
    --wheel-rate N  wheel steps a second while scrolling (default 60)
    --window WxH  give every program's window this size once it shows its first page, for
                  the paging and scrolling figures (default: each program's own size)

It writes two files of its own in a temporary folder (14 and 1,000 US Letter pages of text,
each page with a red block the screen grabs look for) and measures for each program:
- start -> first page: from starting the process until a grab of the screen shows the red
  block (for Quire also the time its own log gives); every start is in a fresh profile,
  with an empty cache folder (a new user's first start: the OpenGL rasteriser compiles its
  shaders anew);
- RSS after opening the 14-page file, once the first page is on the screen and a second
  passed, and again once the process has settled: after a fixed idle wait from the first
  page (--settle, the same for every program; a peer may load its drawing libraries only
  seconds after its first page);
- RSS after each count of Page Down presses on the 1,000-page file (real X key presses;
  for Quire also the page the view reached and its raster accounting);
- Page Down latency, median and p90 over 30 presses: until the screen stops changing
  (grabs about every 15 ms), and for Quire also until its state shows the next page with
  nothing left to draw;
- CPU while wheel-scrolling the 1,000-page file for 5 s at --wheel-rate steps a second (per
  cent of one core, the process's user and system time over the wall time);
- for Quire: RSS with one tab, after opening 10 tabs, after closing 9, for each cycle, and
  after closing every tab; with the program's own count of documents, textures and pools.

Every figure prints with the ratio Quire / peer. The times of the process (VmRSS, VmHWM,
utime + stime) come from /proc. Use a release build: the sanitizers' memory and time are
not the program's.
"""

import argparse
import contextlib
import hashlib
import os
import re
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
import quire_control  # noqa: E402
import quire_window  # noqa: E402

TICK = os.sysconf("SC_CLK_TCK")

# The first frame's and page's timing lines are trace lines of the program's log.
TRACE_LOG = "warn,folium=trace"
PRESENTED = re.compile(r"first (frame|page) presented [0-9.]+ ms after start \(monotonic ([0-9.]+) s\)")


# ---- Files ----

def text_pages_pdf(pages):
    """US Letter pages of Helvetica text, each with a red block and its number."""
    objects = [b"<< /Type /Catalog /Pages 2 0 R >>", None,
               b"<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"]
    kids = []
    line = b"The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs."
    for n in range(1, pages + 1):
        body = [b"0.9 0.05 0.05 rg 72 600 200 120 re f 0 g BT /F1 36 Tf 300 640 Td (%d) Tj ET" % n]
        body.append(b"BT /F1 10 Tf 72 560 Td 13 TL")
        for _ in range(36):
            body.append(b"(" + line + b") '")
        body.append(b"ET")
        content = b"\n".join(body)
        objects.append(quire_window.stream(content))
        objects.append(b"<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] "
                       b"/Resources << /Font << /F1 3 0 R >> >> /Contents %d 0 R >>" % len(objects))
        kids.append(b"%d 0 R" % len(objects))
    objects[1] = b"<< /Type /Pages /Count %d /Kids [%s] >>" % (pages, b" ".join(kids))
    return quire_window.pdf_file(objects)


# ---- The process and the screen ----

def proc_status(pid, field):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as f:
            for line in f:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def rss_mib(pid):
    return proc_status(pid, "VmRSS") / 1024


def peak_mib(pid):
    return proc_status(pid, "VmHWM") / 1024


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / TICK


def minor_faults(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as f:
        return int(f.read().rsplit(")", 1)[1].split()[7])


def thread_seconds(pid):
    """User and system seconds of each thread of the process, summed by thread name."""
    out = {}
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return out
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/stat", encoding="ascii", errors="replace") as f:
                text = f.read()
        except OSError:
            continue
        name = text[text.index("(") + 1:text.rindex(")")]
        # Numbered workers of one kind are one line: llvmpipe-0, llvmpipe-1, ...
        name = name.rstrip("0123456789").rstrip("-:")
        fields = text.rsplit(")", 1)[1].split()
        out[name] = out.get(name, 0.0) + (int(fields[11]) + int(fields[12])) / TICK
    return out


class _ScreenReader:
    """Reads the root window's pixels over one X connection kept open (libX11 through
    ctypes): a grab then costs a few milliseconds where starting `xwd` cost 20 to 50, and
    most of that while the program measured was still busy, which made a program that goes
    on working after its first page look later than one that goes idle."""

    def __init__(self):
        import ctypes
        import ctypes.util
        self.ctypes = ctypes
        name = ctypes.util.find_library("X11")
        self.x11 = ctypes.CDLL(name) if name else None
        self.display = None
        if self.x11 is None:
            return

        class Funcs(ctypes.Structure):
            _fields_ = [(n, ctypes.c_void_p) for n in
                        ("create_image", "destroy_image", "get_pixel", "put_pixel", "sub_image",
                         "add_pixel")]

        class XImage(ctypes.Structure):
            _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int),
                        ("xoffset", ctypes.c_int), ("format", ctypes.c_int),
                        ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                        ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                        ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int),
                        ("bytes_per_line", ctypes.c_int), ("bits_per_pixel", ctypes.c_int),
                        ("red_mask", ctypes.c_ulong), ("green_mask", ctypes.c_ulong),
                        ("blue_mask", ctypes.c_ulong), ("obdata", ctypes.c_void_p),
                        ("f", Funcs)]

        x = self.x11
        x.XOpenDisplay.restype = ctypes.c_void_p
        x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        x.XDefaultRootWindow.restype = ctypes.c_ulong
        x.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        x.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_void_p]
        x.XGetImage.restype = ctypes.POINTER(XImage)
        x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self.destroy_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)
        self.display = x.XOpenDisplay(None)
        if self.display:
            self.root = x.XDefaultRootWindow(self.display)
            # XWindowAttributes begins with x, y, width and height; the rest is room.
            attributes = (ctypes.c_int * 64)()
            x.XGetWindowAttributes(self.display, self.root, attributes)
            self.width, self.height = attributes[2], attributes[3]

    def grab(self):
        ctypes = self.ctypes
        all_planes, z_pixmap = 0xFFFFFFFF, 2
        image = self.x11.XGetImage(self.display, self.root, 0, 0, self.width, self.height,
                                   all_planes, z_pixmap)
        if not image:
            return None
        im = image.contents
        shot = None
        if im.bits_per_pixel == 32:
            shot = (im.width, im.height, im.bytes_per_line,
                    ctypes.string_at(im.data, im.bytes_per_line * im.height))
        self.destroy_type(im.f.destroy_image)(ctypes.cast(image, ctypes.c_void_p))
        return shot


_READER = None


def grab():
    """The screen's pixels as (width, height, bytes per line, BGRX bytes), or None."""
    global _READER
    if _READER is None:
        _READER = _ScreenReader()
    if _READER.display:
        return _READER.grab()
    out = subprocess.run(["xwd", "-root", "-silent"], capture_output=True).stdout
    if len(out) < 100:
        return None
    header = struct.unpack(">25I", out[:100])
    header_size, width, height, bytes_per_line, ncolors = header[0], header[4], header[5], header[12], header[19]
    start = header_size + 12 * ncolors
    return width, height, bytes_per_line, out[start:start + bytes_per_line * height]


# Per byte value: 1 where a channel passes the pages' red test, else 0.
_RED_HIGH = bytes(1 if v > 180 else 0 for v in range(256))
_OTHER_LOW = bytes(1 if v < 80 else 0 for v in range(256))


def red_pixels(shot, step=4):
    """How many of a grid of the screen's pixels are the pages' red."""
    if shot is None:
        return 0
    width, height, stride, data = shot
    count = 0
    for y in range(0, height, step):
        row = data[y * stride:y * stride + width * 4]
        # BGRX: blue, green, red. Each channel's test as 0/1 bytes, the three combined as
        # numbers with a bit a pixel.
        blues = int.from_bytes(row[0::4 * step].translate(_OTHER_LOW), "big")
        greens = int.from_bytes(row[1::4 * step].translate(_OTHER_LOW), "big")
        reds = int.from_bytes(row[2::4 * step].translate(_RED_HIGH), "big")
        count += bin(blues & greens & reds).count("1")
    return count


def shows_a_page(shot):
    return red_pixels(shot) > 60


def screen_hash():
    shot = grab()
    return hashlib.blake2b(shot[3], digest_size=16).digest() if shot else b""


def settled_steps(started, before, quiet=0.12, limit=5.0):
    """(seconds from `started` to the last change of the screen, how many times it changed)
    once it changed from `before` and then stayed the same for `quiet` seconds; (None, 0)
    when it never changed within `limit`."""
    last_change, changes = None, 0
    current = before
    deadline = started + limit
    while time.monotonic() < deadline:
        h = screen_hash()
        now = time.monotonic()
        if h != current:
            current, last_change = h, now
            changes += 1
        elif last_change is not None and now - last_change >= quiet:
            break
    return (None, 0) if last_change is None else (last_change - started, changes)


def state_shows_next(client, page_before, pressed, limit=5.0):
    """Seconds from `pressed` until Quire's state shows a page other than `page_before` with
    nothing left to draw; None when it did not within `limit`."""
    while time.monotonic() - pressed < limit:
        view = client.call("ui.state")["active"] or {}
        if view.get("page") != page_before and \
                view.get("raster_memory", {}).get("pending_requests", 1) == 0:
            return time.monotonic() - pressed
    return None


def xdotool(*args):
    try:
        return subprocess.run(["xdotool", *args], capture_output=True, text=True,
                              timeout=60).stdout.strip()
    except subprocess.TimeoutExpired:
        return ""


def window_of(pid, title):
    """The window of the process, once it shows a page: by its process id, else (mupdf-x11
    names no process) by the file name in its title."""
    found = xdotool("search", "--pid", str(pid)) or xdotool("search", "--name", title)
    return found.split("\n")[-1] if found else None


# ---- The programs ----

class Program:
    """One viewer started on one file, with the window it shows."""

    def __init__(self, name, argv, env, work):
        self.name = name
        self.title = os.path.basename(argv[-1])
        self.work = work
        self.started = time.monotonic()
        self.process = subprocess.Popen(argv, env=env, cwd=work, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.window = None

    @property
    def pid(self):
        return self.process.pid

    def first_page(self, limit=60):
        """Seconds until the screen shows a page (None when it did not in `limit`)."""
        deadline = self.started + limit
        while time.monotonic() < deadline:
            if self.process.poll() is not None:
                return None
            if shows_a_page(grab()):
                return time.monotonic() - self.started
            time.sleep(0.005)
        return None

    def find_window(self):
        self.window = window_of(self.pid, self.title)
        if self.window:
            if WINDOW_SIZE:
                # Every program's window the same size, so that each draws alike many pixels.
                xdotool("windowsize", "--sync", self.window, *WINDOW_SIZE)
            xdotool("windowfocus", "--sync", self.window)
        return self.window

    def key(self, key, count=1, delay_ms=40):
        xdotool("key", "--delay", str(delay_ms), *([key] * count))

    def stop(self):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.send_signal(signal.SIGKILL)
                self.process.wait()


def peer_argv(name, document):
    if name == "evince":
        return ["evince", document]
    if name == "zathura":
        return ["zathura", document]
    if name == "mupdf":
        return ["mupdf-x11", document] if shutil.which("mupdf-x11") else ["mupdf", document]
    return None


def installed(name):
    argv = peer_argv(name, "x")
    return argv is not None and shutil.which(argv[0]) is not None


RENDERER = None
# Wheel steps a second while scrolling: the wheel's 5 s send 5 x this many steps.
WHEEL_RATE = 60.0
# (width, height) every program's window is given once found, or None for its own size.
WINDOW_SIZE = None


def fresh_profile_env(work):
    """The private environment of a start in a fresh profile: besides the home and the
    settings, its own empty cache folder. Mesa finds its shader cache through
    XDG_CACHE_HOME and otherwise through the user's home in the password file, not through
    HOME, so without it every start would use the machine user's warm shader cache."""
    env = quire_window.private_env(work)
    env["XDG_CACHE_HOME"] = os.path.join(work, "cache")
    return env


def start(name, quire, document, work, control=False):
    env = fresh_profile_env(work)
    if name == "quire":
        # The renderer the program picks for itself, as a user gets it, unless asked.
        env.pop("FOLIUM_RENDERER", None)
        if RENDERER:
            env["FOLIUM_RENDERER"] = RENDERER
        env["FOLIUM_LOG"] = TRACE_LOG
        argv = [quire, "--language", "en"]
        if control:
            argv += ["--control", os.path.join(work, "run", "cf")]
        return Program(name, argv + [document], env, work)
    env["PATH"] = "/usr/bin:/bin"
    return Program(name, peer_argv(name, document), env, work)


def presented(work, since):
    """When the program started at `since` (the monotonic clock's reading) in the private
    folder `work` presented its first frame and its first page, as far as its log tells
    yet: {"frame" or "page": seconds after `since`}. A reading before `since` is an earlier
    run's, whose log the new one has not yet moved aside, and does not count."""
    seen = {}
    for root, _, files in os.walk(work):
        if "folium.log" in files:
            with open(os.path.join(root, "folium.log"), encoding="utf-8", errors="replace") as f:
                for match in PRESENTED.finditer(f.read()):
                    if float(match.group(2)) >= since:
                        seen[match.group(1)] = float(match.group(2)) - since
            break
    return seen


def quire_log_first_page(work, started):
    return presented(work, started).get("page")


def fresh_folder(base, name):
    work = tempfile.mkdtemp(prefix=name + "-", dir=base)
    os.chmod(work, 0o700)
    return work


def control_client(program, limit=60):
    control_file = os.path.join(program.work, "run", "cf")
    deadline = time.monotonic() + limit
    while not os.path.exists(control_file) and time.monotonic() < deadline:
        time.sleep(0.05)
    return quire_control.Client(control_file)


@contextlib.contextmanager
def on_screen(name, quire, document, work):
    """`name` (quire or a peer) started on `document` in the private folder `work`, Quire with
    its control channel: (the Program, with its window found, and Quire's control client or
    None) once a page is on the screen, None when none came within 60 s. On the way out the
    client is closed, the program stopped and `work` removed."""
    program = start(name, quire, document, work, control=(name == "quire"))
    client = None
    try:
        if program.first_page() is None or not program.find_window():
            yield None
        else:
            if name == "quire":
                client = control_client(program)
            yield program, client
    finally:
        if client:
            client.close()
        program.stop()
        shutil.rmtree(work, ignore_errors=True)


# ---- The measures ----

def median_p90(values):
    if not values:
        return None, None
    ordered = sorted(values)
    return statistics.median(ordered), ordered[min(len(ordered) - 1, int(0.9 * len(ordered)))]


def measure_start(names, quire, small, base, rounds, settle):
    """Per program: first-page seconds (and Quire's own log figure), RSS a second after the
    first page and RSS `settle` seconds after it."""
    out = {name: {"first": [], "log": [], "rss": [], "settled": []} for name in names}
    for _ in range(rounds):
        for name in names:
            work = fresh_folder(base, name)
            program = start(name, quire, small, work)
            try:
                first = program.first_page()
                if first is not None:
                    out[name]["first"].append(first)
                    shown = program.started + first
                    time.sleep(max(0.0, shown + 1.0 - time.monotonic()))
                    out[name]["rss"].append(rss_mib(program.pid))
                    time.sleep(max(0.0, shown + settle - time.monotonic()))
                    if program.process.poll() is None:
                        out[name]["settled"].append(rss_mib(program.pid))
                if name == "quire":
                    logged = quire_log_first_page(work, program.started)
                    if logged is not None:
                        out[name]["log"].append(logged)
            finally:
                program.stop()
                shutil.rmtree(work, ignore_errors=True)
    return out


def measure_paging(name, quire, large, base, counts):
    """RSS (and Quire's page and raster accounting) after each count of Page Down presses,
    Page Down latencies, and CPU while wheel-scrolling."""
    result = {"rss": [], "latency": [], "state_latency": [], "cpu": None, "peak": None}
    with on_screen(name, quire, large, fresh_folder(base, name)) as running:
        if running is None:
            return result
        program, client = running
        time.sleep(1.0)
        result["rss_open"] = rss_mib(program.pid)
        # Latency first, near the start of the file.
        for _ in range(30):
            before = screen_hash()
            page_before = client.call("ui.state")["active"]["page"] if client else None
            pressed = time.monotonic()
            program.key("Next")
            shown = state_shows_next(client, page_before, pressed) if client else None
            if shown is not None:
                result["state_latency"].append(shown)
            settled, _ = settled_steps(pressed, before)
            if settled is not None:
                result["latency"].append(settled)
        pressed = 30
        for count in counts:
            if count > pressed:
                program.key("Next", count - pressed, delay_ms=30)
                pressed = count
            time.sleep(1.5)
            entry = {"presses": count, "rss": rss_mib(program.pid)}
            if client:
                view = client.call("ui.state")["active"] or {}
                entry["page"] = view.get("page")
                entry["raster"] = view.get("raster_memory")
            result["rss"].append(entry)
        # Wheel-scrolling for 5 s over the middle of the window, WHEEL_RATE steps a second.
        geometry = xdotool("getwindowgeometry", "--shell", program.window)
        size = dict(line.split("=", 1) for line in geometry.splitlines() if "=" in line)
        xdotool("mousemove", "--window", program.window, str(int(size.get("WIDTH", 800)) // 2),
                str(int(size.get("HEIGHT", 600)) // 2))
        before_threads = thread_seconds(program.pid)
        before_faults = minor_faults(program.pid)
        before_cpu, before_wall = cpu_seconds(program.pid), time.monotonic()
        xdotool("click", "--repeat", str(round(5 * WHEEL_RATE)), "--delay",
                str(round(1000 / WHEEL_RATE)), "5")
        after_cpu, after_wall = cpu_seconds(program.pid), time.monotonic()
        # Pages the process faulted in meanwhile: memory given back and taken again.
        result["faults"] = minor_faults(program.pid) - before_faults
        wall = after_wall - before_wall
        result["cpu"] = 100.0 * (after_cpu - before_cpu) / wall
        # Where the time went, by thread: the profile of the figure.
        after_threads = thread_seconds(program.pid)
        result["threads"] = sorted(((100.0 * (t - before_threads.get(n, 0.0)) / wall, n)
                                    for n, t in after_threads.items()), reverse=True)
        result["peak"] = peak_mib(program.pid)
    return result


def measure_tabs(quire, small, base, cycles):
    """Quire's RSS with one tab, 10 tabs, back to one, each cycle; then with no tab."""
    work = fresh_folder(base, "quire-tabs")
    copies = []
    for k in range(10):
        path = os.path.join(work, f"tab{k:02d}.pdf")
        shutil.copyfile(small, path)
        copies.append(path)
    program = start("quire", quire, copies[0], work, control=True)
    lines = []
    try:
        if program.first_page() is None:
            return ["no first page"]
        with control_client(program) as q:
            def drawn():
                view = q.call("ui.state")["active"] or {}
                return view.get("raster_memory", {}).get("pending_requests", 1) == 0 and \
                    view.get("raster_memory", {}).get("page_count", 0) > 0

            def wait_drawn():
                deadline = time.monotonic() + 30
                while time.monotonic() < deadline and not drawn():
                    time.sleep(0.02)

            def accounting():
                memory = q.call("ui.state", {"memory": True}).get("memory")
                if not memory:
                    return ""
                return " (" + ", ".join(f"{k} {v}" for k, v in sorted(memory.items())) + ")"

            wait_drawn()
            time.sleep(1.0)
            lines.append(f"one tab: {rss_mib(program.pid):.0f} MiB{accounting()}")
            for cycle in range(1, cycles + 1):
                for path in copies[1:]:
                    q.call("ui.open", {"path": path})
                    wait_drawn()
                time.sleep(1.0)
                opened = rss_mib(program.pid)
                for _ in range(9):
                    q.call("ui.command", {"id": "file.close"})
                # The program hands freed memory back a moment after the last close.
                time.sleep(3.0)
                lines.append(f"cycle {cycle}: 10 tabs {opened:.0f} MiB, back to one "
                             f"{rss_mib(program.pid):.0f} MiB{accounting()}")
            q.call("ui.command", {"id": "file.close"})
            time.sleep(3.0)
            lines.append(f"no tab: {rss_mib(program.pid):.0f} MiB{accounting()}")
            q.call("ui.quit")
        program.process.wait(30)
    finally:
        program.stop()
        shutil.rmtree(work, ignore_errors=True)
    return lines


def measure_big(names, quire, big, base):
    out = {}
    for name in names:
        work = fresh_folder(base, name)
        program = start(name, quire, big, work)
        try:
            first = program.first_page(limit=120)
            time.sleep(2.0)
            out[name] = (first, peak_mib(program.pid))
        finally:
            program.stop()
            shutil.rmtree(work, ignore_errors=True)
    return out


# ---- The report ----

def ratio(quire, peer):
    if quire is None or peer is None or peer == 0:
        return ""
    return f" ({quire / peer:.2f}x)"


def row(label, names, values, unit, scale=1.0, digits=0):
    q = values.get("quire")
    cells = []
    for name in names:
        v = values.get(name)
        if v is None:
            cells.append(f"{name} -")
            continue
        text = f"{name} {v * scale:.{digits}f} {unit}"
        if name != "quire":
            text += ratio(q, v)
        cells.append(text)
    print(f"{label}: " + "; ".join(cells), flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("quire")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--pages", type=int, nargs="+", default=[100, 200, 300])
    parser.add_argument("--cycles", type=int, default=3)
    parser.add_argument("--big")
    parser.add_argument("--only", nargs="+")
    parser.add_argument("--skip", nargs="+", default=[])
    parser.add_argument("--renderer")
    parser.add_argument("--settle", type=float, default=10.0)
    parser.add_argument("--wheel-rate", type=float, default=60.0)
    parser.add_argument("--window")
    args = parser.parse_args()
    global RENDERER, WHEEL_RATE, WINDOW_SIZE
    RENDERER = args.renderer
    WHEEL_RATE = args.wheel_rate
    if args.window:
        WINDOW_SIZE = tuple(args.window.split("x", 1))
    quire = os.path.abspath(args.quire)
    names = ["quire"] + [n for n in ("evince", "zathura", "mupdf") if installed(n)]
    if args.only:
        names = [n for n in names if n in args.only]
    print("programs: " + ", ".join(names), flush=True)
    base = tempfile.mkdtemp(prefix="quire-costs-")
    try:
        small = os.path.join(base, "fourteen.pdf")
        large = os.path.join(base, "thousand.pdf")
        with open(small, "wb") as f:
            f.write(text_pages_pdf(14))
        with open(large, "wb") as f:
            f.write(text_pages_pdf(1000))

        for label, document in (() if "start" in args.skip else
                                (("14 pages", small), ("1,000 pages", large))):
            starts = measure_start(names, quire, document, base, args.rounds, max(1.0, args.settle))
            row(f"start -> first page, {label} (screen)", names,
                {n: statistics.median(s["first"]) if s["first"] else None for n, s in starts.items()},
                "ms", 1000)
            if "quire" in starts and starts["quire"]["log"]:
                print(f"  quire's own log: {statistics.median(starts['quire']['log']) * 1000:.0f} ms")
            row(f"RSS after opening, {label}", names,
                {n: statistics.median(s["rss"]) if s["rss"] else None for n, s in starts.items()}, "MiB")
            row(f"RSS after opening, {label}, settled ({max(1.0, args.settle):g} s after the first page)",
                names, {n: statistics.median(s["settled"]) if s["settled"] else None
                        for n, s in starts.items()}, "MiB")

        paging = {} if "paging" in args.skip else \
            {name: measure_paging(name, quire, large, base, args.pages) for name in names}
        row("RSS after opening the 1,000 pages", names,
            {n: p.get("rss_open") for n, p in paging.items()}, "MiB")
        for at, count in enumerate(args.pages):
            row(f"RSS after {count} Page Down", names,
                {n: p["rss"][at]["rss"] if at < len(p["rss"]) else None for n, p in paging.items()}, "MiB")
        if "quire" in paging:
            for entry in paging["quire"]["rss"]:
                print(f"  quire after {entry['presses']} presses: page {entry.get('page')}, "
                      f"raster {entry.get('raster')}")
        medians = {n: median_p90(p["latency"]) for n, p in paging.items()}
        row("Page Down until the screen settles, median", names,
            {n: m[0] for n, m in medians.items()}, "ms", 1000)
        row("Page Down until the screen settles, p90", names,
            {n: m[1] for n, m in medians.items()}, "ms", 1000)
        if "quire" in paging and paging["quire"]["state_latency"]:
            m, p = median_p90(paging["quire"]["state_latency"])
            print(f"  quire's state: next page with nothing to draw, median {m * 1000:.1f} ms, "
                  f"p90 {p * 1000:.1f} ms")
        row("CPU while wheel-scrolling 5 s", names, {n: p["cpu"] for n, p in paging.items()}, "%")
        for name, p in paging.items():
            busy = [f"{n} {share:.0f} %" for share, n in p.get("threads", []) if share >= 1]
            if busy:
                print(f"  {name} by thread: " + ", ".join(busy))
        row("peak RSS of the paging run", names, {n: p["peak"] for n, p in paging.items()}, "MiB")

        if "quire" in names and "tabs" not in args.skip:
            for line in measure_tabs(quire, small, base, args.cycles):
                print("tabs, " + line, flush=True)

        if args.big:
            big = measure_big(names, quire, os.path.abspath(args.big), base)
            row("big file: first page", names, {n: v[0] for n, v in big.items()}, "ms", 1000)
            row("big file: peak RSS", names, {n: v[1] for n, v in big.items()}, "MiB")
    finally:
        shutil.rmtree(base, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
