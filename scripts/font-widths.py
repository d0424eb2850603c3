#!/usr/bin/env python3
# SPDX-License-Identifier: Apache-2.0
"""Writes engine/text/standardwidths.cpp: the advance widths of the fourteen
standard fonts for every byte the engine writes, read from the fonts' AFM
metrics.

The metrics come from Debian's fonts-urw-base35, whose fonts are metrically
identical to the standard ones, and the glyph names of the Windows-1252
characters from aglfn's glyph list:

    scripts/ensure-packages.sh fonts-urw-base35 aglfn
    scripts/font-widths.py > engine/text/standardwidths.cpp

The twelve text fonts are written in WinAnsiEncoding, so byte b shows the
glyph of the Windows-1252 character b; a byte that character set leaves
undefined (and DEL) shows a bullet in PDF readers, and a control character
below 32 shows nothing. Symbol and ZapfDingbats keep their built-in
encoding: byte b is the glyph the AFM gives code b. Kerning pairs are not
read: Tj draws text without them.
"""

import sys

AFM_DIR = "/usr/share/fonts/type1/urw-base35"
GLYPH_LIST = "/usr/share/aglfn/glyphlist.txt"

# /F1 to /F14, in the order of the font objects the engine writes.
FONTS = [
    ("Courier", "NimbusMonoPS-Regular"),
    ("Courier-Bold", "NimbusMonoPS-Bold"),
    ("Courier-Oblique", "NimbusMonoPS-Italic"),
    ("Courier-BoldOblique", "NimbusMonoPS-BoldItalic"),
    ("Times-Roman", "NimbusRoman-Regular"),
    ("Times-Bold", "NimbusRoman-Bold"),
    ("Times-Italic", "NimbusRoman-Italic"),
    ("Times-BoldItalic", "NimbusRoman-BoldItalic"),
    ("Helvetica", "NimbusSans-Regular"),
    ("Helvetica-Bold", "NimbusSans-Bold"),
    ("Helvetica-Oblique", "NimbusSans-Italic"),
    ("Helvetica-BoldOblique", "NimbusSans-BoldItalic"),
    ("Symbol", "StandardSymbolsPS"),
    ("ZapfDingbats", "D050000L"),
]
BUILT_IN = {"Symbol", "ZapfDingbats"}


def read_afm(path):
    """The glyphs of an AFM file: by name and by code, each (width, lowest y)."""
    by_name, by_code = {}, {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = {}
            for part in line.split(";"):
                words = part.split()
                if words:
                    fields[words[0]] = words[1:]
            code = int(fields["C"][0])
            width = round(float(fields["WX"][0]))
            low = round(float(fields["B"][1])) if "B" in fields else 0
            by_name[fields["N"][0]] = (width, low)
            if 0 <= code <= 255:
                by_code[code] = (width, low)
    return by_name, by_code


def glyph_names():
    """Unicode value to its glyph names, from the glyph list."""
    names = {}
    with open(GLYPH_LIST, encoding="utf-8") as f:
        for line in f:
            if line.startswith("#") or ";" not in line:
                continue
            name, values = line.strip().split(";")
            if " " not in values:  # a name for one character
                names.setdefault(int(values, 16), []).append(name)
    return names


def winansi(by_name, names):
    """The 256 glyphs of a text font in WinAnsiEncoding; None for none."""
    bullet = by_name["bullet"]
    table = []
    for byte in range(256):
        if byte < 32:
            table.append(None)
            continue
        try:
            char = bytes([byte]).decode("cp1252")
        except UnicodeDecodeError:
            table.append(bullet)
            continue
        value = ord(char)
        if value == 0x7F:
            table.append(bullet)
            continue
        candidates = names.get(value, []) + ["uni%04X" % value]
        found = next((by_name[n] for n in candidates if n in by_name), None)
        if found is None:
            sys.exit("font-widths.py: no glyph for byte %d (U+%04X)" % (byte, value))
        table.append(found)
    return table


def main():
    names = glyph_names()
    widths, descents = [], []
    for standard, urw in FONTS:
        by_name, by_code = read_afm("%s/%s.afm" % (AFM_DIR, urw))
        if standard in BUILT_IN:
            table = [by_code.get(b) for b in range(256)]
        else:
            table = winansi(by_name, names)
        widths.append((standard, [g[0] if g else 0 for g in table]))
        descents.append(min(g[1] for g in table if g))
    out = sys.stdout
    out.write("// SPDX-License-Identifier: Apache-2.0\n")
    out.write("// Made by scripts/font-widths.py from the AFM metrics of fonts-urw-base35\n")
    out.write("// and aglfn's glyph list; made again, not edited.\n")
    out.write('#include "fontmetrics.h"\n\nnamespace kordoc::text {\n\n')
    out.write("const std::uint16_t standardWidths[14][256] = {\n")
    for standard, row in widths:
        out.write("    // %s\n    {\n" % standard)
        for start in range(0, 256, 16):
            out.write("        " + ", ".join("%d" % w for w in row[start:start + 16]) + ",\n")
        out.write("    },\n")
    out.write("};\n\n")
    out.write("const std::int16_t standardDescents[14] = {\n    ")
    out.write(", ".join("%d" % d for d in descents))
    out.write(",\n};\n\n}  // namespace kordoc::text\n")


if __name__ == "__main__":
    main()
