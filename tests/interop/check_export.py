"""Our export as openpyxl (an independent reader) sees it: protection, locked columns, validations, formats."""
import sys

import openpyxl

workbook = openpyxl.load_workbook(sys.argv[1])
problems = []


def expect(what, actual, wanted):
    if actual != wanted:
        problems.append(f"{what}: {actual!r}, esperado {wanted!r}")


expect("folhas", workbook.sheetnames, ["Itens", "Processo"])
sheet = workbook["Itens"]
expect("folha protegida", sheet.protection.sheet, True)
expect("sem senha", sheet.protection.password, None)
expect("cabeçalho congelado", sheet.freeze_panes, "A2")
header = [cell.value for cell in sheet[1]]
expect("cabeçalho", header, ["Lote", "Item", "Código do produto", "Produto", "Unidade", "Quantidade licitada",
                             "Especificação", "Marca", "Quantidade proposta", "Valor unitário", "Descrição do lote"])
editable = {"Marca", "Quantidade proposta", "Valor unitário"}
formats = {"Lote": "0", "Item": "0", "Quantidade licitada": "#,##0.0000", "Marca": "@",
           "Quantidade proposta": "#,##0.0000", "Valor unitário": "#,##0.00##", "Código do produto": "@"}
for row in sheet.iter_rows(min_row=2):
    for name, cell in zip(header, row):
        expect(f"{cell.coordinate} travada", cell.protection.locked, name not in editable)
        if name in formats:
            expect(f"{cell.coordinate} formato", cell.number_format, formats[name])
    expect(f"{row[0].coordinate} lote é número", isinstance(row[0].value, int), True)
    expect(f"{row[2].coordinate} código é texto", isinstance(row[2].value, str), True)
last = sheet.max_row
validations = {str(v.sqref): v for v in sheet.data_validations.dataValidation}
price = validations.get(f"J2:J{last}")
quantity = validations.get(f"I2:I{last}")
if price is None or quantity is None:
    problems.append(f"validações: {sorted(validations)}")
else:
    expect("valor: tipo", (price.type, price.operator, price.formula1), ("decimal", "greaterThanOrEqual", "0"))
    expect("valor: título", price.promptTitle, "Valor unitário")
    expect("valor: mensagem", price.showInputMessage, True)
    expect("quantidade: tipo", (quantity.type, quantity.operator or "between", quantity.formula1, quantity.formula2),
           ("decimal", "between", "0", "$F2"))
    expect("quantidade: título", quantity.promptTitle, "Quantidade proposta")
process = workbook["Processo"]
expect("Processo protegida", process.protection.sheet, True)
expect("Processo: primeira legenda", process["A1"].value, "Entidade")
for problem in problems:
    print(problem)
sys.exit(1 if problems else 0)
