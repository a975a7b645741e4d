#!/usr/bin/env python3
"""A small client for Quire's control channel.

Start the program with a control file in a folder only you can write:

    quire --control ~/.quire-control.json document.pdf

then drive the window from a script:

    from quire_control import Client
    with Client("~/.quire-control.json") as quire:
        print(quire.call("ui.state")["documents"])
        quire.call("ui.command", {"id": "view.palette"})
        quire.call("ui.click", {"label": "Open"})
        quire.call("ui.type", {"text": "hello"})
        quire.call("ui.key", {"key": "Enter", "modifiers": ["ctrl"]})
        quire.screenshot("window.png")

or from the shell:

    quire_control.py ~/.quire-control.json ui.state
    quire_control.py ~/.quire-control.json ui.set '{"key": "theme", "value": "dark"}'
    quire_control.py ~/.quire-control.json ui.screenshot --png window.png

The control file holds the port and the token; the client refuses a file that other
users can read, as the program writes it for its user alone.
"""

import base64
import json
import os
import socket
import stat
import sys


class ControlError(Exception):
    """A request the program refused: `code` and `message` as the reply gave them."""

    def __init__(self, code, message):
        super().__init__(f"{code}: {message}")
        self.code = code
        self.message = message


def read_control_file(path):
    path = os.path.expanduser(path)
    info = os.stat(path)
    if info.st_mode & (stat.S_IRWXG | stat.S_IRWXO):
        raise PermissionError(f"{path} can be read by other users; it holds the token")
    with open(path, encoding="utf-8") as f:
        details = json.load(f)
    return int(details["port"]), str(details["token"])


class Client:
    def __init__(self, control_file, timeout=35.0):
        port, token = read_control_file(control_file)
        # The channel listens on the loopback interface only.
        self._socket = socket.create_connection(("127.0.0.1", port), timeout=timeout)
        self._reader = self._socket.makefile("rb")
        self._next_id = 0
        self._call("auth", {"token": token})

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()

    def close(self):
        self._reader.close()
        self._socket.close()

    def _call(self, method, params):
        self._next_id += 1
        request = {"id": self._next_id, "jsonrpc": "2.0", "method": method}
        if params is not None:
            request["params"] = params
        self._socket.sendall(json.dumps(request).encode("utf-8") + b"\n")
        line = self._reader.readline()
        if not line:
            raise ConnectionError("the program closed the connection")
        reply = json.loads(line)
        if "error" in reply:
            raise ControlError(reply["error"]["code"], reply["error"]["message"])
        return reply["result"]

    def call(self, method, params=None):
        """The result of one method, or ControlError."""
        return self._call(method, params)

    def screenshot(self, png_path=None, region=None):
        """The window as PNG bytes (written to `png_path` when given) and its size."""
        result = self.call("ui.screenshot", {"region": region} if region else None)
        data = base64.b64decode(result["png_base64"])
        if png_path:
            with open(png_path, "wb") as f:
                f.write(data)
        return data, result["width"], result["height"]


def main(argv):
    if len(argv) < 3 or argv[1] in ("-h", "--help"):
        print(__doc__.strip())
        return 2
    control_file, method = argv[1], argv[2]
    rest = argv[3:]
    png = None
    if "--png" in rest:
        at = rest.index("--png")
        png = rest[at + 1] if at + 1 < len(rest) else None
        del rest[at : at + 2]
    params = json.loads(rest[0]) if rest else None
    try:
        with Client(control_file) as quire:
            if method == "ui.screenshot" and png:
                _, width, height = quire.screenshot(png, (params or {}).get("region"))
                print(json.dumps({"png": png, "width": width, "height": height}))
            else:
                print(json.dumps(quire.call(method, params), indent=2, ensure_ascii=False))
    except ControlError as e:
        print(e, file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
