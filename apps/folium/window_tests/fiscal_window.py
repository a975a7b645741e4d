#!/usr/bin/env python3
"""Fiscal XML files in the real window, driven over the control channel.

fiscal_window.py QUIRE OUT_DIR

Starts `quire --control cf --language en nota.xml` (an NF-e of 15 items) under the display
it is given and checks that the DANFE tab opened with the viewer window over it; opens a
second, non-fiscal file with ui.open (its report tab); asks for the print layout with the
viewer's "Ver Layout de Impressão" button, found and pressed through ui.inspect and
ui.click, which closes the viewer onto the PDF tab. The
screenshots stay in OUT_DIR as fiscal-viewer.png, fiscal-report.png and fiscal-danfe.png.
Exits 0 when every check holds.
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "scripts"))
import quire_window as qw  # noqa: E402

PRINT_LAYOUT = "\U0001F4C4 Ver Layout de Impressão (DANFE / PDF)"
check = qw.check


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


def names(state):
    return [d["name"] for d in state["documents"]]


def widgets(reply):
    """The widget entries of a ui.inspect answer, wherever it nests them."""
    found = []

    def walk(value):
        if isinstance(value, dict):
            if "role" in value:
                found.append(value)
            for v in value.values():
                walk(v)
        elif isinstance(value, list):
            for v in value:
                walk(v)

    walk(reply)
    return found


def run(quire, window, out_dir):
    state = qw.wait_documents(quire, "the DANFE tab opens")
    if not state:
        return
    check(names(state) == ["nota — DANFE.pdf"], f"the tab is named after the file: {names(state)}")
    qw.steady(quire)
    quire.screenshot(os.path.join(out_dir, "fiscal-viewer.png"))

    reply = quire.call("ui.open", {"path": window.path("dados.xml")})
    check(reply.get("password_prompt") is False, f"ui.open answers: {reply}")
    state = quire.call("ui.state")
    check(names(state) == ["nota — DANFE.pdf", "dados — Relatório.pdf"],
          f"the report tab follows: {names(state)}")
    qw.steady(quire)
    quire.screenshot(os.path.join(out_dir, "fiscal-report.png"))

    # Back to the invoice, then its print layout.
    quire.call("ui.open", {"path": window.path("nota.xml")})
    qw.wait_until("the XML viewer shows", 20, lambda: widgets(quire.call("ui.inspect", {"query": "Ver Layout"})))
    qw.steady(quire)
    inspect = quire.call("ui.inspect", {"query": "Ver Layout"})
    check(any(w.get("label") == PRINT_LAYOUT for w in widgets(inspect)),
          f"the print-layout button is in the widget tree: {inspect}")
    quire.call("ui.click", {"label": PRINT_LAYOUT})
    qw.steady(quire)
    quire.screenshot(os.path.join(out_dir, "fiscal-danfe.png"))
    gone = quire.call("ui.inspect", {"query": "Visualizador de XML"})
    check(not widgets(gone), f"the viewer closed onto the PDF tab: {gone}")
    state = quire.call("ui.state")
    check(state["documents"][-1]["name"] == "nota — DANFE.pdf", "the DANFE tab is last")
    check(state["active"] is not None and state["home"] is False, "a document tab is shown")
    check(quire.call("ui.quit")["quitting"] in (True, False), "ui.quit answers")


def main():
    data = b'<dados><cliente id="7">Ana</cliente><valor moeda="BRL">10.50</valor></dados>'
    return qw.documents_in_turn(qw.Whole({"nota.xml": nfe(15)}, run, beside={"dados.xml": data}))


if __name__ == "__main__":
    sys.exit(main())
