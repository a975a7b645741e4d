#!/usr/bin/env python3
"""Records the order in which the real window first runs its functions, for the release
link to place them next to each other (apps/folium/code-order.txt), run under a display
of its own:

    scripts/with-display bench/record_code_order.py QUIRE OUT FILE...

QUIRE is a release build. The program starts under gdb with a temporary breakpoint on the
first instruction of every function of the executable; each breakpoint that is hit records
its function once and goes. The window starts, shows itself empty, opens every FILE as a
tab, one after the other, and closes them all again; OUT then lists the functions' names
(as the linker knows them) in the order they first ran. Each run under gdb is slow (a tenth
of a second a new function); the program's own time limits on its control channel are
waited out.

Why: the kernel maps the code of a program in whole 64 KiB blocks, each around a page the
program runs, so what the window's code holds resident is the number of blocks its
functions are spread over, not their size. Placed in the order they run, the start's
functions fill the first blocks and the functions the files' kinds need the next ones,
instead of lying among functions the window never runs. Record again with files of the
kinds the window opens (text, forms, XFA, encrypted, images, standard and embedded fonts,
comments) after large changes; functions the list does not name are placed after it, as
before.
"""

import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "scripts"))
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import quire_control  # noqa: E402
import window_timings  # noqa: E402

GDB_SCRIPT = r'''
import gdb, os
gdb.execute("set pagination off")
gdb.execute("set confirm off")
gdb.execute("set print thread-events off")
gdb.execute("set print inferior-events off")
# Kept in the code between stops: removing and inserting every one at each stop costs more
# than the whole run.
gdb.execute("set breakpoint always-inserted on")
gdb.execute("starti", to_string=True)
program = os.path.realpath(os.environ["RECORD_PROGRAM"])
pid = gdb.selected_inferior().pid
base = None
with open(f"/proc/{pid}/maps") as maps:
    for line in maps:
        head = line.split()
        if len(head) > 5 and os.path.realpath(head[5]) == program and int(head[2], 16) == 0:
            base = int(head[0].split("-")[0], 16)
            break
for line in open(os.environ["RECORD_FUNCTIONS"]):
    gdb.Breakpoint(f"*{base + int(line, 16):#x}", temporary=True, internal=True)
hits = open(os.environ["RECORD_HITS"], "w", buffering=1)
while not os.path.exists(os.environ["RECORD_STOP"]):
    try:
        gdb.execute("continue", to_string=True)
        hits.write(f"{int(gdb.parse_and_eval('$pc')) - base:x}\n")
    except gdb.error:
        break
hits.close()
gdb.execute("kill")
'''


def functions(program):
    """{address: name} of the executable's functions, by the linker's names."""
    out = {}
    listing = subprocess.run(["nm", "--defined-only", "-S", program], capture_output=True,
                             text=True, check=True).stdout
    for line in listing.splitlines():
        parts = line.split()
        if len(parts) == 4 and parts[2] in "tTwW" and int(parts[1], 16) > 0:
            out.setdefault(int(parts[0], 16), parts[3])
    return out


class Patient:
    """A control client that waits out the program's time limits and reconnects: under gdb
    the window's thread stops at every new function."""

    def __init__(self, path):
        self.path, self.client = path, None

    def call(self, method, params=None):
        for _ in range(240):
            try:
                if self.client is None:
                    self.client = quire_control.Client(self.path).__enter__()
                return self.client.call(method, params or {})
            except quire_control.ControlError:
                time.sleep(0.5)
            except OSError:
                self.client = None
                time.sleep(1.0)
        raise TimeoutError(f"{method}: no answer")

    def settled(self, count):
        while True:
            state = self.call("ui.state", {"memory": True})
            memory, view = state.get("memory", {}), state.get("active") or {}
            if memory.get("documents") == count and memory.get("render_pools", 0) <= count and \
                    view.get("raster_memory", {}).get("pending_requests", 0) == 0:
                return
            time.sleep(0.2)


def main():
    if len(sys.argv) < 4:
        print(__doc__, file=sys.stderr)
        return 2
    program, out_path, documents = os.path.abspath(sys.argv[1]), sys.argv[2], sys.argv[3:]
    names = functions(program)
    work = tempfile.mkdtemp(prefix="quire-order-")
    try:
        listed = os.path.join(work, "functions")
        with open(listed, "w", encoding="ascii") as f:
            f.write("".join(f"{a:x}\n" for a in sorted(names)))
        script = os.path.join(work, "record.py")
        with open(script, "w", encoding="ascii") as f:
            f.write(GDB_SCRIPT)
        hits, stop = os.path.join(work, "hits"), os.path.join(work, "stop")
        env = window_timings.private_env(work)
        env.update(RECORD_PROGRAM=program, RECORD_FUNCTIONS=listed, RECORD_HITS=hits,
                   RECORD_STOP=stop)
        control = os.path.join(work, "run", "cf")
        gdb = subprocess.Popen(["gdb", "-q", "-nx", "-batch", "-x", script, "--args", program,
                                "--control", control, "--language", "en"],
                               env=env, cwd=work, stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        try:
            while not os.path.exists(control):
                if gdb.poll() is not None:
                    raise RuntimeError("the program ended before its control channel opened")
                time.sleep(0.5)
            q = Patient(control)
            q.settled(0)
            for count, document in enumerate(documents, start=1):
                q.call("ui.open", {"path": os.path.abspath(document)})
                q.settled(count)
                print(f"opened {document}", flush=True)
            for count in range(len(documents) - 1, -1, -1):
                q.call("ui.command", {"id": "file.close"})
                q.settled(count)
            time.sleep(3.0)
        finally:
            with open(stop, "w", encoding="ascii") as f:
                f.write("stop\n")
            if gdb.poll() is None:
                gdb.send_signal(signal.SIGINT)
            try:
                gdb.wait(120)
            except subprocess.TimeoutExpired:
                gdb.kill()
                gdb.wait()
        order, seen = [], set()
        with open(hits, encoding="ascii") as f:
            for line in f:
                name = names.get(int(line, 16)) if line.strip() else None
                if name and name not in seen:
                    seen.add(name)
                    order.append(name)
        with open(out_path, "w", encoding="ascii") as f:
            f.write("".join(n + "\n" for n in order))
        print(f"{len(order)} functions in the order they first ran, in {out_path}")
    finally:
        subprocess.run(["rm", "-rf", work], check=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
