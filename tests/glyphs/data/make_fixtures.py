#!/usr/bin/python3
"""Writes the small fixture fonts of the glyph tests into this folder.

TrueType fonts with chosen VDMX, OS/2 and hhea values, and an OEM-charset copy of Wine's
vgafix.fon. Run with /usr/bin/python3 (python3-fonttools); the output is committed.
"""
import pathlib
import struct

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import newTable
from fontTools.ttLib.tables.DefaultTable import DefaultTable

HERE = pathlib.Path(__file__).resolve().parent


def box_glyph(width, height):
    pen = TTGlyphPen(None)
    pen.moveTo((0, 0))
    pen.lineTo((0, height))
    pen.lineTo((width, height))
    pen.lineTo((width, 0))
    pen.closePath()
    return pen.glyph()


def build(name, units_per_em=1000, win_ascent=800, win_descent=200, underline=(-100, 50),
          vdmx=None, raw_vdmx=None, with_os2=True, weight=400):
    fb = FontBuilder(units_per_em, isTTF=True)
    glyphs = [".notdef", "space", "M", "question"]
    fb.setupGlyphOrder(glyphs)
    fb.setupCharacterMap({0x20: "space", 0x4D: "M", 0x3F: "question"})
    half = units_per_em // 2
    fb.setupGlyf({g: box_glyph(half, half) for g in glyphs})
    fb.setupHorizontalMetrics({g: (units_per_em * 6 // 10, 0) for g in glyphs})
    fb.setupHorizontalHeader(ascent=win_ascent, descent=-win_descent)
    fb.setupNameTable({"familyName": name, "styleName": "Regular"})
    fb.setupOS2(usWinAscent=win_ascent, usWinDescent=win_descent, sTypoAscender=win_ascent,
                sTypoDescender=-win_descent, usWeightClass=weight)
    fb.setupPost(underlinePosition=underline[0], underlineThickness=underline[1], isFixedPitch=1)
    if vdmx is not None:
        table = newTable("VDMX")
        table.version = 1
        table.ratRanges = []
        table.groups = []
        for (x, y_start, y_end), entries in vdmx:
            table.ratRanges.append({"bCharSet": 1, "xRatio": x, "yStartRatio": y_start,
                                    "yEndRatio": y_end, "groupIndex": len(table.groups)})
            table.groups.append(dict(entries))
        table.numRatios = len(table.ratRanges)
        table.numRecs = len(table.groups)
        fb.font["VDMX"] = table
    if raw_vdmx is not None:
        table = DefaultTable("VDMX")
        table.data = raw_vdmx
        fb.font["VDMX"] = table
    if not with_os2:
        del fb.font["OS/2"]
    fb.save(str(HERE / f"{name}.ttf"))


# The all-zero ratio record is chosen after a record that does not cover 1:1.
build("VdmxRatioOrder", vdmx=[((2, 1, 1), {16: (20, -9)}), ((0, 0, 0), {16: (13, -4), 17: (14, -4)})])
# The first matching record's group lacks 16 px: OS/2 decides, the later record is never read.
build("VdmxFirstGroupLacks", vdmx=[((1, 1, 1), {20: (17, -5)}), ((0, 0, 0), {16: (30, -30)})])
# No VDMX: OS/2 at 2048 units per em.
build("Os2Only", units_per_em=2048, win_ascent=1854, win_descent=434, underline=(-217, 150))
# A VDMX table too short for its own header: OS/2 decides.
build("VdmxShort", raw_vdmx=b"\x00\x01\x00\x01\x00")
# No OS/2 table at all: the size's own ascender and descender decide.
build("NoOs2", win_ascent=810, win_descent=190, with_os2=False)
# Bold asked of a face of weight 500 is synthetic; of 600, not.
build("Weight500", weight=500)
build("Weight600", weight=600)


def patch_fnt_header(source, target, charset=None, first_char=None):
    """Copies a Windows .fon file, changing fields of the font header of its one face."""
    data = bytearray(pathlib.Path(source).read_bytes())
    found = False
    # The font header starts with its version (0x0200 or 0x0300); dfVertRes is at +70,
    # dfAscent at +74, dfCharSet at +85, dfPixHeight at +88 and dfFirstChar at +95.
    for at in range(0, len(data) - 118):
        version, = struct.unpack_from("<H", data, at)
        vert_res, = struct.unpack_from("<H", data, at + 70)
        ascent, = struct.unpack_from("<H", data, at + 74)
        pixel_height, = struct.unpack_from("<H", data, at + 88)
        if version in (0x200, 0x300) and vert_res == 96 and ascent == 12 and pixel_height == 15:
            if charset is not None:
                data[at + 85] = charset
            if first_char is not None:
                data[at + 95] = first_char
            found = True
    if found:
        # The font directory repeats the header before the font itself; both are changed.
        pathlib.Path(target).write_bytes(bytes(data))
        return
    raise SystemExit(f"no font header found in {source}")


(HERE / "oem").mkdir(exist_ok=True)
patch_fnt_header("/usr/share/wine/fonts/vgafix.fon", HERE / "oem" / "vgaoem.fon", charset=255)
(HERE / "nom").mkdir(exist_ok=True)
# Characters start at "N": the face has neither "M" nor "?".
patch_fnt_header("/usr/share/wine/fonts/vgafix.fon", HERE / "nom" / "vganom.fon", first_char=0x4E)
