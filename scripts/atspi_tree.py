#!/usr/bin/python3
"""Reads the window of the running program over the AT-SPI bus, as a screen reader (Orca) does, and checks that
every input, button and grid has its Portuguese name and role, and that the grids tell their rows and columns.

    atspi_tree.py ARQUIVO_DA_ARVORE   (started by scripts/atspi-check.sh, with the program already running)

Writes the whole tree (role | name | description) to ARQUIVO_DA_ARVORE and prints one line per check.
"""
import sys
import time

import pyatspi

APPLICATION = "VELQRegistraPropostas"
WINDOW = "Ardesca - Registro de Propostas"

# (role, name) a screen reader must find in the window of the proposal file the script opens (a quotation of a
# supplier identified by CNPF), and whether the control has a description. On Linux Qt names a combo box by its
# value; the reader takes its caption from the label relation, so combo boxes are looked up by that label.
EXPECTED = [
    ("combo box", "Finalidade", True),
    ("combo box", "Identificação", True),
    ("text", "CNPF", True),
    ("text", "Nome", True),
    ("push button", "Confirmar", True),
    ("text", "Objeto", False),
    ("table", "Lotes", True),
    ("table", "Itens", True),
    ("text", "Especificação", False),
    ("text", "Marca", True),
    ("text", "Quantidade", True),
    ("text", "Valor Unitário", True),
    ("push button", "Gravar", True),
    ("push button", "Limpar", True),
    ("push button", "Abrir Cotação", True),
    ("push button", "Abrir Propostas", True),
    ("push button", "Relatorio", True),
    ("push button", "Encerrar", True),
    ("push button", "F1 - Tutorial", True),
]


def label_of(node):
    """The caption of the label the node is labelled by, as a reader reads it."""
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            target = relation.getTarget(0)
            if target is not None:
                return " ".join(target.name.split())
    return None


def find_window(timeout):
    deadline = time.time() + timeout
    while time.time() < deadline:
        desktop = pyatspi.Registry.getDesktop(0)
        for app in desktop:
            if app is None or app.name != APPLICATION:
                continue
            for window in app:
                if window is not None and window.name == WINDOW:
                    return window
        time.sleep(0.5)
    return None


def walk(node, depth, lines, nodes):
    role = node.getRoleName()
    lines.append("%s%s | %s | %s" % ("  " * depth, role, node.name, node.description))
    nodes.append(node)
    for child in node:
        if child is not None:
            walk(child, depth + 1, lines, nodes)


def main():
    window = find_window(30)
    if window is None:
        print("FALHOU  a janela %r não apareceu no barramento AT-SPI" % WINDOW)
        return 1
    lines, nodes = [], []
    walk(window, 0, lines, nodes)
    with open(sys.argv[1], "w", encoding="utf-8") as tree:
        tree.write("\n".join(lines) + "\n")

    failures = 0

    def check(ok, text):
        nonlocal failures
        print(("ok      " if ok else "FALHOU  ") + text)
        failures += 0 if ok else 1

    by_role_name = {}
    for node in nodes:
        by_role_name.setdefault((node.getRoleName(), node.name), node)
        if node.getRoleName() == "combo box" and label_of(node):
            by_role_name.setdefault(("combo box", label_of(node)), node)
    for role, name, described in EXPECTED:
        node = by_role_name.get((role, name))
        check(node is not None, "%s \"%s\"" % (role, name))
        if node is not None and described:
            check(bool(node.description), "%s \"%s\" tem descrição: %s" % (role, name, node.description))

    # The typed fields are related to their titles ("C N P F" labels the field named "CNPF").
    for name in ("CNPF", "Nome", "Marca", "Quantidade", "Valor Unitário"):
        node = by_role_name.get(("text", name))
        label = label_of(node) if node is not None else None
        check(label is not None and label.replace(" ", "") == name.replace(" ", ""),
              "campo \"%s\" rotulado por \"%s\"" % (name, label))

    # Every control a user reaches with Tab has a name.
    unnamed = [n.getRoleName() for n in nodes
               if n.getState().contains(pyatspi.STATE_FOCUSABLE) and not n.name.strip()
               and n.getRoleName() in ("text", "combo box", "push button", "table", "check box", "radio button")]
    check(not unnamed, "nenhum controle sem nome (%s)" % ", ".join(unnamed))

    # The file given at the start is open: the item grid tells its rows and columns, and its column titles.
    items = by_role_name.get(("table", "Itens"))
    if items is not None:
        table = items.queryTable()
        titles = [table.getColumnDescription(c) for c in range(table.nColumns)]
        check(table.nRows > 0 and table.nColumns == 8,
              "grade Itens: %d linhas, %d colunas: %s" % (table.nRows, table.nColumns, ", ".join(titles)))
        check(titles[:3] == ["Item", "Código", "Descrição"], "títulos das colunas da grade Itens")
        first = table.getAccessibleAt(0, 2)
        check(first is not None and first.name.strip() != "",
              "célula (1, Descrição): %s" % (first.name if first is not None else "-"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
