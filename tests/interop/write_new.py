"""A filled workbook written from nothing by openpyxl, an independent writer that saves like Excel."""
import sys
from decimal import Decimal

import openpyxl

target = sys.argv[1]
workbook = openpyxl.Workbook()
notes = workbook.active
notes.title = "Notas"
notes["A1"] = "Preços de dezembro"
sheet = workbook.create_sheet("Itens")
sheet.append(["Item", "Lote", "Marca", "Valor unitário"])
for spec in sys.argv[2:]:  # "lote:item:marca=preço"
    where, price = spec.rsplit("=", 1)
    lot, item, brand = where.split(":", 2)
    sheet.append([int(item), int(lot), brand, float(Decimal(price))])
workbook.save(target)
