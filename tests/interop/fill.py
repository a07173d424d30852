"""Fills our export as a supplier would, with openpyxl: brand and price of each row, typed cells kept."""
import sys
from decimal import Decimal

import openpyxl

source, target = sys.argv[1], sys.argv[2]
values = [pair.split("=", 1) for pair in sys.argv[3:]]  # "0800=1234.56"
workbook = openpyxl.load_workbook(source)
sheet = workbook["Itens"]
for row, (brand, price) in zip(sheet.iter_rows(min_row=2), values):
    row[7].value = brand
    row[9].value = float(Decimal(price))
workbook.save(target)
