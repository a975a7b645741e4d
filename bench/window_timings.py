#!/usr/bin/env python3
"""Whole-process timings of the real window, run under a display of its own:

    scripts/with-display bench/window_timings.py first-page QUIRE FILE [RUNS]
    scripts/with-display bench/window_timings.py memory QUIRE FILE [PAGES...]

first-page starts the program RUNS times (default 7) on FILE with its trace records on
and reads, from its log, when the first frame and the first frame with the pixels of a
document page reached the screen, counted from the moment this script started the
process (the program logs the monotonic clock's reading). It prints each run and the
medians, and `mutool draw` of page 1 of FILE at the same 96 dpi window scale for the
page's own render.

Each first-page run starts in a fresh private folder (an empty cache, as for a new user)
and then again in the same folder (warm); the medians of both and their ratio are printed.

memory opens FILE through the control channel, goes through its pages one by one up to
each count of PAGES (default 200 500), waits at each page until its image is in the view,
and prints the resident memory of the process (VmRSS) and the program's own share of it
(VmRSS less the file-backed pages of the OpenGL and Vulkan driver libraries, which a
machine with a graphics card replaces by its own driver) after the open and at each count.

    scripts/with-display bench/window_timings.py tabs QUIRE FILE... [--cycles N] [--settle S]

tabs opens every FILE as a tab of one window and closes all but the first, N times
(default 3), and prints the resident memory and the program's own share after each cycle,
beside the window with the first file alone and the window with every tab closed. Each
figure is read S seconds (default 2) after the window has settled: the program hands the
heap freed by a close back 1.5 s after the last one, so an earlier reading counts what it
is about to return. Each line also gives the process's threads and the C library's extra
heap arenas (one per thread that allocated at once, up to its limit) with what they keep
resident, and the last lines the mappings (files, heap, anonymous memory) that hold more with
every tab closed than in the empty window, each by kind (code, read-only and written data)
with its anonymous, shared and private share, and the program's own code resident in the
empty window and with every tab closed, in pages and in the 64 KiB blocks the kernel maps
around each fault on a code page.

    scripts/with-display bench/window_timings.py scroll QUIRE [--rounds N] [--presses P]
        [--wheel-rate R]

scroll measures the processor time of wheel-scrolling as bench/window_costs.py does (a
1,000-page file of text, P Page Downs first (default 31), then 5 s of wheel steps, R a second
(--wheel-rate, default 60), over the middle of the window) in N fresh starts (default 5), and
prints each round's share
of one core, its busiest threads and the minor page faults of the wheel's 5 s (memory given
back to the system and faulted in again), and the medians.

    scripts/with-display --screen 1280x1024x24 bench/window_timings.py page-down QUIRE
        [--presses N] [--peer NAME]

page-down writes a 1,000-page file of text (each page with a red block and its number, as
bench/window_costs.py makes it), opens it in the program and in the peer viewer (evince by
default, when installed) and presses Page Down N times (default 30) on the real X keyboard,
one press at a time, near the start of the file. For each press it grabs the screen about
every few milliseconds until it stays the same for 120 ms, and takes the time from the press
to the last change; a press whose screen changed more than once before it settled was drawn
in steps (a placeholder or a coarse image first). For the program it then presses N times
more, timing each until its state shows the next page with nothing left to draw. It prints the median and the
90th percentile of each beside the peer's, the ratios, and how many presses were drawn in
steps. Use a release build.
"""

import contextlib
import os
import re
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quire_window  # noqa: E402
import window_costs  # noqa: E402


def private_env(work):
    # The cache folder in `work` too: the first start there finds Mesa's shader cache empty.
    env = window_costs.fresh_profile_env(work)
    env["FOLIUM_LOG"] = window_costs.TRACE_LOG
    return env


def one_start(quire, document, work=None):
    """(first frame, first page) in seconds after the process was started in the private
    folder `work` (a fresh one, removed after, when not given)."""
    keep = work is not None
    work = work or tempfile.mkdtemp(prefix="quire-timing-")
    try:
        env = private_env(work)
        started = time.monotonic()
        program = subprocess.Popen([quire, "--language", "en", document], env=env, cwd=work,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        seen = {}
        deadline = started + 60
        while time.monotonic() < deadline and "page" not in seen:
            time.sleep(0.05)
            seen = window_costs.presented(work, started)
        program.send_signal(signal.SIGKILL)
        program.wait()
        return seen.get("frame"), seen.get("page")
    finally:
        if not keep:
            shutil.rmtree(work, ignore_errors=True)


def page_render(document):
    """Median wall seconds of `mutool draw` rendering page 1 to a PNG at 96 dpi."""
    out = []
    for _ in range(7):
        started = time.monotonic()
        subprocess.run(["mutool", "draw", "-q", "-r", "96", "-o", "/dev/null", "-F", "png",
                        document, "1"], check=True)
        out.append(time.monotonic() - started)
    return statistics.median(out)


def first_page(quire, document, runs):
    frames, pages, warm_pages = [], [], []
    for i in range(runs):
        work = tempfile.mkdtemp(prefix="quire-timing-")
        try:
            frame, page = one_start(quire, document, work)
            _, warm = one_start(quire, document, work)
        finally:
            shutil.rmtree(work, ignore_errors=True)
        if frame is None or page is None or warm is None:
            print(f"run {i + 1}: no first page within 60 s")
            continue
        frames.append(frame)
        pages.append(page)
        warm_pages.append(warm)
        print(f"run {i + 1}: first frame {frame * 1000:.0f} ms, first page {page * 1000:.0f} ms; "
              f"warm first page {warm * 1000:.0f} ms")
    render = page_render(document)
    if not pages:
        return 1
    frame, page = statistics.median(frames), statistics.median(pages)
    warm = statistics.median(warm_pages)
    print(f"median first frame {frame * 1000:.0f} ms, first page {page * 1000:.0f} ms; "
          f"page 1 drawn alone (mutool draw, whole process) {render * 1000:.0f} ms; "
          f"target first frame + 2 x render = {(frame + 2 * render) * 1000:.0f} ms")
    print(f"empty cache first page {page * 1000:.0f} ms, warm {warm * 1000:.0f} ms: "
          f"ratio {page / warm:.2f} (target at most 1.2)")
    return 0


# The driver libraries of the software or hardware OpenGL and Vulkan stacks, whose mapped
# files a machine with its own graphics driver does not load.
DRIVER_LIBRARIES = re.compile(r"/(libLLVM|libgallium|libvulkan_|libGLX_mesa|libglapi|libEGL_mesa|"
                              r"libdrm|libxshmfence|libgbm|libswrast|[a-z0-9_]+_dri\.so)")


def own_kib(pid):
    """VmRSS less the file-backed resident pages of the driver libraries."""
    driver, name = 0, ""
    with open(f"/proc/{pid}/smaps", encoding="ascii", errors="replace") as f:
        for line in f:
            head = line.split()
            if head and "-" in head[0] and not head[0].endswith(":"):
                name = head[5] if len(head) > 5 else ""
            elif head and head[0] == "Rss:" and DRIVER_LIBRARIES.search(name):
                driver += int(head[1])
    return rss_kib(pid) - driver


def heap_arenas(pid):
    """The C library's extra allocation arenas and their resident KiB: each is an anonymous
    read-write mapping at a 64 MiB boundary (the main arena grows the program break instead).
    What an arena keeps resident after its thread ended is what that thread's frees left at
    its top or spread among blocks still in use."""
    count, resident, arena = 0, 0, False
    with open(f"/proc/{pid}/smaps", encoding="ascii", errors="replace") as f:
        for line in f:
            head = line.split()
            if head and "-" in head[0] and not head[0].endswith(":"):
                start = int(head[0].split("-")[0], 16)
                arena = len(head) == 5 and head[1] == "rw-p" and start % (64 << 20) == 0
                count += arena
            elif arena and head and head[0] == "Rss:":
                resident += int(head[1])
    return count, resident


SMAPS_FIELDS = {"Rss:": "rss", "Anonymous:": "anon", "Shared_Clean:": "shared",
                "Shared_Dirty:": "shared", "Private_Clean:": "private", "Private_Dirty:": "private"}


def resident_by_mapping(pid):
    """KiB resident by mapped file ("[heap]", "[anon]" for anonymous memory) and by its
    mappings' kind (code "r-x", read-only data "r--", written data "rw-"): each a dict of
    rss, anon (the pages written, copies of the file's or fresh ones), shared and private."""
    out, key = {}, ("", "")
    with open(f"/proc/{pid}/smaps", encoding="ascii", errors="replace") as f:
        for line in f:
            head = line.split()
            if head and "-" in head[0] and not head[0].endswith(":"):
                key = (head[5] if len(head) > 5 else "[anon]", head[1][:3])
            elif head and head[0] in SMAPS_FIELDS:
                entry = out.setdefault(key, dict.fromkeys(SMAPS_FIELDS.values(), 0))
                entry[SMAPS_FIELDS[head[0]]] += int(head[1])
    return out


def by_name(mappings):
    """KiB resident by mapped file, its kinds of mappings summed."""
    out = {}
    for (name, _), entry in mappings.items():
        out[name] = out.get(name, 0) + entry["rss"]
    return out


def code_blocks(pid, program):
    """(resident 4 KiB pages, 64 KiB blocks holding any of them) of the program's own code.
    A fault on a code page maps the whole aligned 64 KiB block around it from the page cache
    (the kernel's fault-around), so what a run of code costs is the number of blocks its
    functions are spread over, not their size."""
    spans = []
    with open(f"/proc/{pid}/maps", encoding="ascii", errors="replace") as f:
        for line in f:
            head = line.split()
            if len(head) > 5 and head[1].startswith("r-x") and \
                    os.path.realpath(head[5]) == os.path.realpath(program):
                start, end = (int(x, 16) for x in head[0].split("-"))
                spans.append((start, end))
    pages, blocks = 0, set()
    try:
        with open(f"/proc/{pid}/pagemap", "rb") as pagemap:
            for start, end in spans:
                pagemap.seek(start // 4096 * 8)
                data = pagemap.read((end - start) // 4096 * 8)
                for i in range(len(data) // 8):
                    if data[i * 8 + 7] & 0x80:  # bit 63: present
                        pages += 1
                        blocks.add((start + i * 4096) // 65536)
    except OSError:
        pass
    return pages, len(blocks)


def thread_count(pid):
    return len(os.listdir(f"/proc/{pid}/task"))


def rss_kib(pid, field="VmRSS"):
    with open(f"/proc/{pid}/status", encoding="ascii") as f:
        for line in f:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    return 0


@contextlib.contextmanager
def controlled(quire, args, prefix):
    """(process, control client) of the program started on `args` in a fresh private folder
    with its control channel on. Leaving the block normally asks the program to quit; on
    any way out a program still running is killed and the folder removed."""
    import quire_control
    work = tempfile.mkdtemp(prefix=prefix)
    env = private_env(work)
    control_file = os.path.join(work, "run", "cf")
    program = subprocess.Popen([quire, "--control", control_file, "--language", "en", *args],
                               env=env, cwd=work, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        while not os.path.exists(control_file) and time.monotonic() < deadline:
            time.sleep(0.1)
        with quire_control.Client(control_file) as q:
            yield program, q
            q.call("ui.quit")
        program.wait(30)
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGKILL)
            program.wait()
        shutil.rmtree(work, ignore_errors=True)


def memory(quire, document, counts):
    with controlled(quire, [document], "quire-memory-") as (program, q):
        def state():
            return q.call("ui.state")

        def shown(page):
            # The view is at the page and has nothing left to render.
            view = state().get("active") or {}
            return view.get("page") == page and \
                view.get("raster_memory", {}).get("pending_requests", 1) == 0

        def report(what):
            view = state().get("active") or {}
            mem = view.get("raster_memory", {})
            print(f"{what}: VmRSS {rss_kib(program.pid) / 1024:.0f} MiB, own "
                  f"{own_kib(program.pid) / 1024:.0f} MiB; view: "
                  f"{mem.get('page_count', 0)} page images, "
                  f"{mem.get('page_bytes', 0) / 1048576:.0f} MiB; "
                  f"{mem.get('tile_count', 0)} tiles, {mem.get('tile_bytes', 0) / 1048576:.0f} MiB; "
                  f"{mem.get('thumbnail_count', 0)} thumbnails, "
                  f"{mem.get('thumbnail_bytes', 0) / 1048576:.0f} MiB", flush=True)

        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and not state().get("active"):
            time.sleep(0.2)
        time.sleep(1.0)
        report("opened")
        page = 1
        for count in counts:
            while page < count:
                page += 1
                q.call("ui.set", {"key": "page", "value": str(page)})
                until = time.monotonic() + 5
                while time.monotonic() < until and not shown(page):
                    time.sleep(0.02)
            time.sleep(1.0)
            report(f"after {count} pages")
    return 0


def tabs(quire, documents, cycles, settle):
    figures, mappings, code = {}, {}, {}
    with controlled(quire, [], "quire-tabs-") as (program, q):
        def settled(count):
            # `count` documents open, the one in front with nothing left to render, and
            # the closed ones' pools ended.
            until = time.monotonic() + 60
            while time.monotonic() < until:
                state = q.call("ui.state", {"memory": True})
                memory = state.get("memory", {})
                view = state.get("active") or {}
                pending = view.get("raster_memory", {}).get("pending_requests", 0)
                if memory.get("documents") == count and memory.get("render_pools", 0) <= count \
                        and pending == 0:
                    return memory
                time.sleep(0.05)
            return {}

        def report(what, count):
            memory = settled(count)
            time.sleep(settle)  # the frames after the last change: what is freed on close
            rss, own = rss_kib(program.pid) / 1024, own_kib(program.pid) / 1024
            anon = rss_kib(program.pid, "RssAnon") / 1024
            arenas, arena_kib = heap_arenas(program.pid)
            figures[what] = (rss, own, anon)
            mappings[what] = resident_by_mapping(program.pid)
            code[what] = code_blocks(program.pid, quire)
            print(f"{what}: VmRSS {rss:.0f} MiB, own {own:.0f} MiB, anonymous {anon:.0f} MiB; "
                  f"{memory.get('documents')} "
                  f"documents, {memory.get('images')} images, {memory.get('textures')} textures; "
                  f"{thread_count(program.pid)} threads, {arenas} heap arenas "
                  f"({arena_kib / 1024:.1f} MiB resident)", flush=True)

        report("empty window", 0)
        q.call("ui.open", {"path": documents[0]})
        report("one tab", 1)
        for cycle in range(cycles):
            for n, document in enumerate(documents[1:], start=2):
                q.call("ui.open", {"path": document})
                settled(n)
            report(f"cycle {cycle + 1}: {len(documents)} tabs", len(documents))
            for n in range(len(documents) - 1, 0, -1):
                q.call("ui.command", {"id": "file.close"})
                settled(n)
            report(f"cycle {cycle + 1}: back to one tab", 1)
        q.call("ui.command", {"id": "file.close"})
        report("every tab closed", 0)
    # The anonymous share leaves out the code that the files' kinds brought in (the program's
    # and its libraries' pages, clean and shared, which no close can return).
    one, empty = figures.get("one tab"), figures.get("empty window")
    for what, (rss, own, anon) in figures.items():
        if "back to one tab" in what and one:
            print(f"{what}: {rss / one[0]:.2f} x one tab's RSS (target at most 1.1), "
                  f"anonymous {anon / one[2]:.2f} x")
    if "every tab closed" in figures and empty:
        rss, own, anon = figures["every tab closed"]
        print(f"every tab closed: {rss / empty[0]:.2f} x the empty window's RSS (target at most "
              f"1.05), anonymous {anon / empty[2]:.2f} x")
        # What the closed files left resident, by mapping: code their kinds brought in stays.
        before, after = mappings["empty window"], mappings["every tab closed"]
        names_before, names_after = by_name(before), by_name(after)
        grown = sorted(((names_after.get(n, 0) - names_before.get(n, 0), n)
                        for n in set(names_before) | set(names_after)), reverse=True)
        print("every tab closed, more than the empty window: " + ", ".join(
            f"{os.path.basename(n) or n} {kib / 1024:.1f} MiB" for kib, n in grown[:8] if kib >= 100))
        (pages_before, blocks_before), (pages_after, blocks_after) = \
            code["empty window"], code["every tab closed"]
        if pages_after:
            print(f"every tab closed, the program's own code: {pages_before * 4 / 1024:.1f} -> "
                  f"{pages_after * 4 / 1024:.1f} MiB resident in {blocks_before} -> "
                  f"{blocks_after} blocks of 64 KiB")
        # The same by kind of mapping, with the share written (anonymous) and private.
        empty_entry = dict.fromkeys(SMAPS_FIELDS.values(), 0)
        for _, name in grown[:8]:
            for kind in ("r-x", "r--", "rw-"):
                b, a = before.get((name, kind), empty_entry), after.get((name, kind), empty_entry)
                if a["rss"] - b["rss"] < 64:
                    continue
                print(f"  {os.path.basename(name) or name} {kind}: " + ", ".join(
                    f"{field} {b[field] / 1024:.1f} -> {a[field] / 1024:.1f} MiB"
                    for field in ("rss", "anon", "shared", "private")))
    return 0


def page_down_presses(name, quire, document, presses):
    """Per press of Page Down in `name` (quire or a peer) on `document`: the seconds until the
    screen settled, the number of changes before it did, and for quire the seconds until its
    state showed the next page with nothing left to draw."""
    out = {"latency": [], "steps": [], "state_latency": []}
    with window_costs.on_screen(name, quire, document, tempfile.mkdtemp(prefix="quire-page-down-")) as running:
        if running is None:
            print(f"{name}: no page on the screen within 60 s")
            return out
        program, client = running
        time.sleep(1.0)
        # The screen alone first: asking the program for its state between the grabs would
        # delay them, and the program answers on its frames.
        for _ in range(presses):
            before = window_costs.screen_hash()
            pressed = time.monotonic()
            program.key("Next")
            latency, changes = window_costs.settled_steps(pressed, before)
            if latency is not None:
                out["latency"].append(latency)
                out["steps"].append(changes)
        # Then as many presses timed by the program's state alone.
        for _ in range(presses if client else 0):
            page_before = (client.call("ui.state")["active"] or {}).get("page")
            pressed = time.monotonic()
            program.key("Next")
            shown = window_costs.state_shows_next(client, page_before, pressed)
            if shown is not None:
                out["state_latency"].append(shown)
            time.sleep(0.2)
    return out


def page_down(quire, presses, peer):
    work = tempfile.mkdtemp(prefix="quire-page-down-file-")
    try:
        document = os.path.join(work, "pages1000.pdf")
        with open(document, "wb") as f:
            f.write(window_costs.text_pages_pdf(1000))
        names = ["quire"] + ([peer] if window_costs.installed(peer) else [])
        if len(names) == 1:
            print(f"{peer} is not installed: the program's figures alone")
        figures = {name: page_down_presses(name, quire, document, presses) for name in names}
    finally:
        shutil.rmtree(work, ignore_errors=True)

    def ms(value):
        return "-" if value is None else f"{value * 1000:.1f} ms"

    print("| Page Down, 1,000 pages | median | p90 | presses drawn in steps |")
    print("|---|---|---|---|")
    for name, got in figures.items():
        median, p90 = window_costs.median_p90(got["latency"])
        stepped = sum(1 for n in got["steps"] if n > 1)
        print(f"| {name}: until the screen settles | {ms(median)} | {ms(p90)} | "
              f"{stepped} of {len(got['steps'])} |")
    if figures["quire"]["state_latency"]:
        median, p90 = window_costs.median_p90(figures["quire"]["state_latency"])
        print(f"| quire: until its state shows the page drawn | {ms(median)} | {ms(p90)} | |")
    ours = window_costs.median_p90(figures["quire"]["latency"])
    if len(names) > 1 and ours[0] is not None:
        theirs = window_costs.median_p90(figures[peer]["latency"])
        if theirs[0]:
            print(f"ratio quire / {peer}: median {ours[0] / theirs[0]:.2f}, "
                  f"p90 {ours[1] / theirs[1]:.2f}")
    if ours[0] is not None:
        print(f"quire p90 - median: {(ours[1] - ours[0]) * 1000:.1f} ms "
              f"(target within one frame, 16.7 ms at 60 Hz)")
    return 0


def scroll(quire, rounds, presses):
    base = tempfile.mkdtemp(prefix="quire-scroll-")
    shares, faults = [], []
    try:
        large = os.path.join(base, "thousand.pdf")
        with open(large, "wb") as f:
            f.write(window_costs.text_pages_pdf(1000))
        for n in range(rounds):
            result = window_costs.measure_paging("quire", quire, large, base, [presses])
            if result.get("cpu") is None:
                print(f"round {n + 1}: the window did not show the file", flush=True)
                continue
            shares.append(result["cpu"])
            busy = ", ".join(f"{name} {share:.0f} %" for share, name in result.get("threads", [])
                             if share >= 1)
            faults.append(result.get("faults", 0))
            print(f"round {n + 1}: wheel-scrolling {result['cpu']:.0f} % of a core ({busy}), "
                  f"{faults[-1]} minor page faults", flush=True)
    finally:
        shutil.rmtree(base, ignore_errors=True)
    if shares:
        print(f"wheel-scrolling, median of {len(shares)}: {statistics.median(shares):.0f} % of a core, "
              f"{statistics.median(faults):.0f} minor page faults")
    return 0


def option(args, name, default, kind):
    if name not in args:
        return default
    at = args.index(name)
    value = kind(args[at + 1])
    del args[at:at + 2]
    return value


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "scroll":
        args = sys.argv[3:]
        window_costs.WHEEL_RATE = option(args, "--wheel-rate", 60.0, float)
        return scroll(os.path.abspath(sys.argv[2]), option(args, "--rounds", 5, int),
                      option(args, "--presses", 31, int))
    if len(sys.argv) >= 3 and sys.argv[1] == "page-down":
        args = sys.argv[3:]
        presses, peer = 30, "evince"
        if "--presses" in args:
            presses = int(args[args.index("--presses") + 1])
        if "--peer" in args:
            peer = args[args.index("--peer") + 1]
        return page_down(os.path.abspath(sys.argv[2]), presses, peer)
    if len(sys.argv) < 4 or sys.argv[1] not in ("first-page", "memory", "tabs"):
        sys.exit(__doc__)
    quire = os.path.abspath(sys.argv[2])
    if sys.argv[1] == "tabs":
        args = sys.argv[3:]
        cycles, settle = 3, 2.0
        if "--cycles" in args:
            at = args.index("--cycles")
            cycles = int(args[at + 1])
            del args[at:at + 2]
        if "--settle" in args:
            at = args.index("--settle")
            settle = float(args[at + 1])
            del args[at:at + 2]
        return tabs(quire, [os.path.abspath(a) for a in args], cycles, settle)
    document = os.path.abspath(sys.argv[3])
    if sys.argv[1] == "first-page":
        return first_page(quire, document, int(sys.argv[4]) if len(sys.argv) > 4 else 7)
    counts = [int(a) for a in sys.argv[4:]] or [200, 500]
    return memory(quire, document, counts)


if __name__ == "__main__":
    sys.exit(main())
