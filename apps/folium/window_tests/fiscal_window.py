#!/usr/bin/env python3
"""Fiscal XML files in the real window, driven over the control channel.

fiscal_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en nota.xml` (an NF-e of 15 items) under the display
it is given and checks that the DANFE tab opened with the viewer window over it; opens a
second, non-fiscal file with ui.open (its report tab); asks for the print layout with the
viewer's "Ver Layout de Impressão" button, which closes the viewer onto the PDF tab. The
screenshots stay in OUT_DIR as fiscal-viewer.png, fiscal-report.png and fiscal-danfe.png.
Exits 0 when every check holds.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts"))
sys.path.insert(0, HERE)
from quire_control import Client, ControlError  # noqa: E402
from control_window import png_pixels  # noqa: E402

PRINT_LAYOUT = "\U0001F4C4 Ver Layout de Impressão (DANFE / PDF)"
failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAILED:", what, file=sys.stderr)
    return condition


def nfe(items):
    det = "".join(
        f'<det nItem="{i}"><prod><cProd>P{i}</cProd><xProd>Produto {i}</xProd><NCM>12345678</NCM>'
        f"<CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>{i}.50</vUnCom>"
        f"<vProd>{i}.50</vProd></prod></det>"
        for i in range(1, items + 1))
    key = "35240112345678000190550010000012341000012345"
    return (
        '<?xml version="1.0" encoding="UTF-8"?>\n<nfeProc xmlns="http://www.portalfiscal.inf.br/nfe">'
        f'<NFe><infNFe Id="NFe{key}" versao="4.00"><ide><natOp>Venda de mercadoria</natOp>'
        "<serie>1</serie><nNF>1234</nNF><dhEmi>2024-01-15T10:30:00-03:00</dhEmi><tpNF>1</tpNF></ide>"
        "<emit><CNPJ>12345678000190</CNPJ><xNome>Comércio Exemplo Ltda</xNome><xFant>Exemplo</xFant>"
        "<enderEmit><xLgr>Rua das Flores</xLgr><nro>100</nro><xBairro>Centro</xBairro>"
        "<xMun>São Paulo</xMun><UF>SP</UF></enderEmit><IE>123456789</IE></emit>"
        "<dest><CPF>12345678909</CPF><xNome>João da Silva</xNome><enderDest><xLgr>Av. Brasil</xLgr>"
        "<nro>5</nro><xBairro>Jardim</xBairro><xMun>Campinas</xMun><UF>SP</UF></enderDest></dest>"
        f"{det}<total><ICMSTot><vBC>100.00</vBC><vICMS>18.00</vICMS><vProd>1234.56</vProd>"
        "<vFrete>10.50</vFrete><vDesc>0.00</vDesc><vIPI>0.00</vIPI><vNF>1234.56</vNF></ICMSTot></total>"
        "<infAdic><infCpl>Documento emitido por ME ou EPP</infCpl></infAdic></infNFe></NFe>"
        "</nfeProc>").encode()


def wait_until(what, seconds, probe):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        value = probe()
        if value:
            return value
        time.sleep(0.2)
    check(False, what)
    return None


def names(state):
    return [d["name"] for d in state["documents"]]


def print_button_centre(quire):
    """The print-layout button's centre in window points, found on a screenshot: its
    document icon is tinted in the accent colour like the viewer's own icon at the
    toolbar's left end, and nothing else to the right of the file's badge is."""
    data, width, height = quire.screenshot()
    _, _, rows = png_pixels(data)
    ppp = quire.call("ui.state")["window"]["pixels_per_point"]

    def pixels(x0, x1, y0, y1):
        for y in range(int(y0 * ppp), min(height, int(y1 * ppp))):
            for x in range(int(x0 * ppp), min(width, int(x1 * ppp))):
                yield x, y, rows[y][x * 4 : x * 4 + 3]

    # The viewer window opens at (60, 60); its toolbar row lies in the band below the title.
    # The icons are drawn anti-aliased: every pixel of the accent's blue cast counts.
    def blue(px):
        return px[2] > px[0] + 60 and px[2] > px[1] + 30

    if not any(blue(px) for _, _, px in pixels(60, 110, 85, 125)):
        return None
    found = [(x, y) for x, y, px in pixels(480, 960, 85, 125) if blue(px)]
    if not found:
        return None
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return (min(xs) + max(xs)) / 2 / ppp, (min(ys) + max(ys)) / 2 / ppp


def click(quire, label, program):
    try:
        quire.call("ui.click", {"label": label})
        return True
    except ControlError as e:
        if "not built" not in e.message:
            check(False, f"ui.click {label}: {e.message}")
            return False
    # Until the control channel presses widgets itself: the pointer, through the X server.
    at = print_button_centre(quire)
    if not check(at is not None, "the print-layout button is found on the screenshot"):
        return False
    window = subprocess.run(["xdotool", "search", "--pid", str(program.pid)], capture_output=True,
                            text=True).stdout.split()
    ppp = quire.call("ui.state")["window"]["pixels_per_point"]
    for wid in window[-1:]:
        subprocess.run(["xdotool", "mousemove", "--window", wid, str(round(at[0] * ppp)),
                        str(round(at[1] * ppp)), "click", "1"], check=False)
    return True


def run(program, control_file, work, out_dir):
    if not wait_until("the control file appears", 90, lambda: os.path.exists(control_file)):
        return
    with Client(control_file) as quire:
        state = wait_until("the DANFE tab opens", 60,
                           lambda: (lambda s: s if s["documents"] else None)(quire.call("ui.state")))
        if not state:
            return
        check(names(state) == ["nota — DANFE.pdf"], f"the tab is named after the file: {names(state)}")
        time.sleep(1.5)
        quire.screenshot(os.path.join(out_dir, "fiscal-viewer.png"))

        reply = quire.call("ui.open", {"path": os.path.join(work, "docs", "dados.xml")})
        check(reply.get("password_prompt") is False, f"ui.open answers: {reply}")
        state = quire.call("ui.state")
        check(names(state) == ["nota — DANFE.pdf", "dados — Relatório.pdf"],
              f"the report tab follows: {names(state)}")
        time.sleep(1.5)
        quire.screenshot(os.path.join(out_dir, "fiscal-report.png"))

        # Back to the invoice, then its print layout.
        quire.call("ui.open", {"path": os.path.join(work, "docs", "nota.xml")})
        time.sleep(1.5)
        before = quire.screenshot()[0]
        if click(quire, PRINT_LAYOUT, program):
            time.sleep(1.5)
            after, _, _ = quire.screenshot(os.path.join(out_dir, "fiscal-danfe.png"))
            # Without the viewer, the accent icon at the window's top left is gone.
            check(print_button_centre(quire) is None, "the viewer closed onto the PDF tab")
            check(after != before, "the window changed")
        state = quire.call("ui.state")
        check(state["documents"][-1]["name"] == "nota — DANFE.pdf", "the DANFE tab is last")
        check(state["active"] is not None and state["home"] is False, "a document tab is shown")
        check(quire.call("ui.quit")["quitting"] in (True, False), "ui.quit answers")


def main():
    quire, out_dir = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    work = tempfile.mkdtemp(prefix="quire-fiscal-")
    os.chmod(work, 0o700)
    for folder in ("home", "config", "data", "local", "run", "docs"):
        os.makedirs(os.path.join(work, folder), mode=0o700, exist_ok=True)
    with open(os.path.join(work, "docs", "nota.xml"), "wb") as f:
        f.write(nfe(15))
    with open(os.path.join(work, "docs", "dados.xml"), "wb") as f:
        f.write(b'<dados><cliente id="7">Ana</cliente><valor moeda="BRL">10.50</valor></dados>')
    control_file = os.path.join(work, "run", "cf")
    env = {
        "PATH": "/usr/bin:/bin",
        "HOME": os.path.join(work, "home"),
        "XDG_CONFIG_HOME": os.path.join(work, "config"),
        "XDG_DATA_HOME": os.path.join(work, "data"),
        "XDG_RUNTIME_DIR": os.path.join(work, "run"),
        "LOCALAPPDATA": os.path.join(work, "local"),
        "DISPLAY": os.environ["DISPLAY"],
        "FOLIUM_RENDERER": "gl",
        "ASAN_OPTIONS": "detect_leaks=0:abort_on_error=1",
        "UBSAN_OPTIONS": "print_stacktrace=1:halt_on_error=1",
    }
    if "XAUTHORITY" in os.environ:
        env["XAUTHORITY"] = os.environ["XAUTHORITY"]
    log_err = open(os.path.join(work, "stderr.txt"), "wb")
    program = subprocess.Popen(
        [quire, "--control", control_file, "--language", "en", os.path.join(work, "docs", "nota.xml")],
        env=env, cwd=work, stdout=subprocess.DEVNULL, stderr=log_err)
    try:
        run(program, control_file, work, out_dir)
        try:
            program.wait(30)
        except subprocess.TimeoutExpired:
            check(False, "the window closes after ui.quit")
    finally:
        if program.poll() is None:
            program.send_signal(signal.SIGKILL)
            program.wait()
        log_err.close()
    if failures:
        with open(os.path.join(work, "stderr.txt"), "rb") as f:
            sys.stderr.write(f.read().decode("utf-8", "replace")[-4000:])
        return 1
    shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
