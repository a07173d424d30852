#!/usr/bin/env python3
"""Writes a TrueType font under another family name, smoothed in grey at every size:
    outline-twin.py SOURCE.ttf FAMILY OUT.ttf

The wine prefix of the Windows runs lacks Windows' outline fonts; a free font with the same metrics stands in for
each under its name (wine-prefix.sh). Two changes, both needed under wine:
- the family name (and the full, PostScript and unique names), so that GDI finds the font by it;
- the grid-fit and smoothing table (gasp): the Liberation fonts, like the fonts whose metrics they have, ask for
  no grey smoothing from 9 (Serif: 11) to 17 pixels. Windows renders with ClearType by default, which smooths
  those sizes anyway; wine has no ClearType here (it falls back to grey) and follows the table, so the forms'
  8-point text (11 pixels) came out in black and white, with the glyphs hinted narrower than their advances and
  the word spaces lost among the letters. Grey at every size is what ClearType gives on Windows.
"""
import sys

from fontTools.ttLib import TTFont, newTable

GASP_GRIDFIT = 0x0001
GASP_DOGRAY = 0x0002
GASP_SYMMETRIC_GRIDFIT = 0x0004
GASP_SYMMETRIC_SMOOTHING = 0x0008
ALL_SIZES = 0xFFFF


def main(source, family, out):
    font = TTFont(source)
    names = font["name"]
    style = names.getDebugName(2) or "Regular"
    full = family if style == "Regular" else f"{family} {style}"
    postscript = (family + "-" + style).replace(" ", "")
    for record in names.names:
        if record.nameID in (1, 16):
            record.string = family
        elif record.nameID in (4, 18):
            record.string = full
        elif record.nameID == 3:
            record.string = f"{full}; cópia de teste de {names.getDebugName(4)}"
        elif record.nameID == 6:
            record.string = postscript
    gasp = font["gasp"] if "gasp" in font else newTable("gasp")
    gasp.version = 1
    gasp.gaspRange = {ALL_SIZES: GASP_GRIDFIT | GASP_DOGRAY | GASP_SYMMETRIC_GRIDFIT | GASP_SYMMETRIC_SMOOTHING}
    font["gasp"] = gasp
    font.save(out)


if __name__ == "__main__":
    if len(sys.argv) != 4:
        sys.exit("uso: outline-twin.py ORIGEM.ttf FAMÍLIA SAÍDA.ttf")
    main(*sys.argv[1:])
