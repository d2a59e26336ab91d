#!/usr/bin/python3
"""Makes the workbook fixtures from the tab-separated samples, as a publisher's generator would:
the tariffs as numeric cells formatted 0.00, activity and phase as numbers (General), every other
cell as text, the empty cells of the last row as formatted blanks (so that the used range is the
export's). Writes, for each sample NAME (examples/NAME.TXT), in examples/workbooks/:
NAME.xls (xlwt), NAME.xlsx (openpyxl), NAME.ods (written here: a ZIP of XML), NAME.zip (the
.xls inside, as the publisher's CCAMXLS.zip), NAME-semicolon.csv and NAME-comma.csv (UTF-8), and
cases.xls / cases.xlsx: one sheet of number formats, merged cells and booleans (cases.txt
its export); multi.zip, an archive of several files; pieces.xlsx, characters cut where the
reader's pieces of a part end; and in bad/, damaged and hostile files the program must refuse.

Needs Debian's python3-xlwt and python3-openpyxl; CI needs neither (the made files are kept).
shared-formula.xls / .xlsx: text results of shared and array formulas (shared-formula.txt and
shared-formula-xlsx.txt their exports); formats.xls / .xlsx: fractions, conditions, elapsed
times and the like (formats.txt their export); NAME-shared-strings.xlsx: NAME.xlsx with its texts
in xl/sharedStrings.xml, as Excel saves a workbook.
usage: scripts/make-workbooks.py [NAME...]       (default: GYNECO CCAM)
       scripts/make-workbooks.py --only shared-formula formats shared-strings   (those alone)
"""
import csv
import datetime
import io
import os
import random
import re
import struct
import sys
import zipfile
from xml.sax.saxutils import escape, quoteattr

import openpyxl
import xlwt

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(TOP, "examples", "workbooks")
TARIFF = re.compile(r"^[0-9]+,[0-9]{2}$")
SMALL_INT = re.compile(r"^[0-9]$")


def read_tsv(path):
    with open(path, "rb") as f:
        text = f.read().decode("cp1252")
    return list(csv.reader(io.StringIO(text, newline=""), delimiter="\t"))


def typed(column, text):
    """The cell as the publisher's workbook holds it: a float (0.00), an int or a text."""
    if column in (5, 6) and TARIFF.match(text):
        return float(text.replace(",", "."))
    if column in (3, 4) and SMALL_INT.match(text):
        return int(text)
    return text


def write_xls(rows, path):
    book = xlwt.Workbook(encoding="cp1252")
    sheet = book.add_sheet("CCAM")
    tariff = xlwt.easyxf(num_format_str="0.00")
    blank = xlwt.easyxf("font: bold off")
    last = len(rows) - 1
    for r, row in enumerate(rows):
        for c, text in enumerate(row):
            value = typed(c, text)
            if isinstance(value, float):
                sheet.write(r, c, value, tariff)
            elif value != "":
                sheet.write(r, c, value)
            elif r == last:
                sheet.write(r, c, "", blank)
    book.save(path)


def write_xlsx(rows, path):
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "CCAM"
    last = len(rows) - 1
    for r, row in enumerate(rows, start=1):
        for c, text in enumerate(row, start=1):
            value = typed(c - 1, text)
            if value == "" and r - 1 != last:
                continue
            cell = sheet.cell(row=r, column=c)
            if value == "":
                cell.number_format = "@"  # a formatted blank
                continue
            cell.value = value
            if isinstance(value, float):
                cell.number_format = "0.00"
    book.save(path)


def ods_paragraphs(text):
    out = []
    for line in text.split("\n"):
        # Runs of spaces beyond the first, and a leading one, as text:s.
        parts = re.split(r"( {2,}|^ )", line)
        p = ""
        for part in parts:
            if part.startswith(" ") and (len(part) > 1 or p == ""):
                keep = "" if p == "" else " "
                n = len(part) - len(keep)
                p += keep + ('<text:s text:c="%d"/>' % n if n > 1 else "<text:s/>")
            else:
                p += escape(part).replace("\t", "<text:tab/>")
        out.append("<text:p>%s</text:p>" % p)
    return "".join(out)


def write_ods(rows, path):
    ns = ('xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
          'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
          'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" office:version="1.2"')
    body = io.StringIO()
    body.write('<?xml version="1.0" encoding="UTF-8"?>\n<office:document-content %s>'
               '<office:body><office:spreadsheet><table:table table:name="CCAM">' % ns)
    last = len(rows) - 1
    for r, row in enumerate(rows):
        body.write("<table:table-row>")
        empty = 0
        for c, text in enumerate(row):
            value = typed(c, text)
            if value == "" and r != last:
                empty += 1
                continue
            if empty:
                body.write('<table:table-cell table:number-columns-repeated="%d"/>' % empty
                           if empty > 1 else "<table:table-cell/>")
                empty = 0
            if value == "":
                body.write('<table:table-cell office:value-type="string"><text:p/>'
                           "</table:table-cell>")
            elif isinstance(value, (int, float)):
                body.write('<table:table-cell office:value-type="float" office:value=%s>%s'
                           "</table:table-cell>" % (quoteattr(repr(value)), ods_paragraphs(text)))
            else:
                body.write('<table:table-cell office:value-type="string">%s</table:table-cell>'
                           % ods_paragraphs(text))
        body.write("</table:table-row>")
    # What LibreOffice writes after the used range: empty rows and cells repeated to the end.
    body.write('<table:table-row table:number-rows-repeated="1048000">'
               '<table:table-cell table:number-columns-repeated="1024"/></table:table-row>')
    body.write("</table:table></office:spreadsheet></office:body></office:document-content>")
    manifest = ('<?xml version="1.0" encoding="UTF-8"?>\n<manifest:manifest xmlns:manifest='
                '"urn:oasis:names:tc:opendocument:xmlns:manifest:1.0" manifest:version="1.2">'
                '<manifest:file-entry manifest:full-path="/" manifest:media-type='
                '"application/vnd.oasis.opendocument.spreadsheet"/><manifest:file-entry '
                'manifest:full-path="content.xml" manifest:media-type="text/xml"/>'
                "</manifest:manifest>")
    with zipfile.ZipFile(path, "w") as z:
        z.writestr(zipfile.ZipInfo("mimetype", (2025, 1, 1, 0, 0, 0)),
                   "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
        for name, data in (("META-INF/manifest.xml", manifest), ("content.xml", body.getvalue())):
            z.writestr(zipfile.ZipInfo(name, (2025, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)


def write_csv(rows, path, separator):
    with open(path, "w", encoding="utf-8", newline="") as f:
        csv.writer(f, delimiter=separator, lineterminator="\r\n").writerows(rows)


def write_zip(xls, path, inner):
    with zipfile.ZipFile(path, "w") as z:
        info = zipfile.ZipInfo(inner, (2025, 1, 1, 0, 0, 0))
        info.compress_type = zipfile.ZIP_DEFLATED
        with open(xls, "rb") as f:
            z.writestr(info, f.read())


# (value, format code, what a French spreadsheet's text export shows)
CASES = [
    (12.456, "0.00", "12,46"),
    (19.03, "General", "19,03"),
    (1 / 3, "General", "0,3333333333333333"),
    (1234567.891, "#,##0.00", "1\u00a0234\u00a0567,89"),
    (-5.5, "0.0", "-5,5"),
    (0.125, "0%", "13%"),
    (0.125, "0.00%", "12,50%"),
    (45689.0, "dd/mm/yyyy", "01/02/2025"),
    (45689.75, "dd/mm/yyyy hh:mm", "01/02/2025 18:00"),
    (1e20, "General", "1E+20"),
    (12345.678, "0.00E+00", "1,23E+04"),
    (42.0, "General", "42"),
    (-3.0, '0.00;(0.00)', "(3,00)"),
    (7.5, '0.00" €"', "7,50 €"),
]


def write_multi():
    """An archive holding a notice, a workbook without the CCAM header and GYNECO's workbook:
    the one whose sheet holds the header is read."""
    with zipfile.ZipFile(os.path.join(OUT, "multi.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("LISEZMOI.txt", (2025, 1, 1, 0, 0, 0)), "Notice\r\n")
        for name in ("cases.xls", "GYNECO.xlsx"):
            with open(os.path.join(OUT, name), "rb") as f:
                z.writestr(zipfile.ZipInfo(name, (2025, 1, 1, 0, 0, 0)), f.read(),
                           zipfile.ZIP_DEFLATED)


def write_cases():
    book = xlwt.Workbook(encoding="cp1252")
    sheet = book.add_sheet("Cas")
    xbook = openpyxl.Workbook()
    xsheet = xbook.active
    for r, (value, code, _) in enumerate(CASES):
        sheet.write(r, 0, value, xlwt.easyxf(num_format_str=code))
        cell = xsheet.cell(row=r + 1, column=1, value=value)
        cell.number_format = code
    r = len(CASES)
    sheet.write(r, 0, True)
    xsheet.cell(row=r + 1, column=1, value=True)
    # A merged range shows its top-left cell alone.
    sheet.write_merge(r + 1, r + 2, 0, 1, "fusion")
    xsheet.cell(row=r + 2, column=1, value="fusion")
    xsheet.cell(row=r + 2, column=2, value="cach\u00e9")
    xsheet.merge_cells(start_row=r + 2, end_row=r + 3, start_column=1, end_column=2)
    # Formulas shown by their cached values: a number under its format, a boolean, an error.
    # xlwt caches none, so the values are written into its FORMULA records afterwards.
    formulas = [(12.456, "0.00", "12,46"), (True, "General", "VRAI"), ("#DIV/0!", "General",
                                                                        "#DIV/0!")]
    for i, (value, code, _) in enumerate(formulas):
        sheet.write(r + 3 + i, 0, xlwt.Formula("1+1"), xlwt.easyxf(num_format_str=code))
        if isinstance(value, str):
            xsheet.cell(row=r + 4 + i, column=1, value=value).data_type = "e"
        else:
            xsheet.cell(row=r + 4 + i, column=1, value=value).number_format = code
    book.save(os.path.join(OUT, "cases.xls"))
    with open(os.path.join(OUT, "cases.xls"), "rb") as f:
        xls = f.read()
    for i, (value, _, _) in enumerate(formulas):
        head = struct.pack("<H", 0x0006)
        row = struct.pack("<HH", r + 3 + i, 0)
        at = [m.start() for m in re.finditer(re.escape(head) + b"..", xls, re.S)
              if xls[m.start() + 4: m.start() + 8] == row][-1]
        if isinstance(value, float):
            result = struct.pack("<d", value)
        elif value is True:
            result = bytes([1, 0, 1, 0, 0, 0, 0xFF, 0xFF])
        else:
            result = bytes([2, 0, 0x07, 0, 0, 0, 0xFF, 0xFF])
        xls = patched(xls, at + 4 + 6, result)
    with open(os.path.join(OUT, "cases.xls"), "wb") as f:
        f.write(xls)
    xbook.save(os.path.join(OUT, "cases.xlsx"))
    expected = "".join(shown + "\t\r\n" for _, _, shown in CASES)
    expected += "VRAI\t\r\nfusion\t\r\n\t\r\n"
    expected += "".join(shown + "\t\r\n" for _, _, shown in formulas)
    with open(os.path.join(OUT, "cases.txt"), "wb") as f:
        f.write(expected.encode("cp1252"))


# Formats beyond the publisher's: what other hospitals' lists may hold (value, code, shown).
FORMATS = [
    (1.25, "# ?/?", "1 1/4"),
    (0.3333, "?/?", "1/3"),
    (3.14159, "# ??/??", "3  1/7 "),
    (1.25, "?/4", "5/4"),
    (150.0, '[>100]0.00;[Red]"moins de "0.00', "150,00"),
    (50.0, '[>100]0.00;[Red]"moins de "0.00', "moins de 50,00"),
    (5551234.0, "[<=9999999]###-####;(###) ###-####", "555-1234"),
    (-5.0, '[<0]"moins "0;0', "moins 5"),
    (1234.5, '_-* #,##0.00 "\u20ac"_-;\\-* #,##0.00 "\u20ac"_-', " 1\u00a0234,50 \u20ac "),
    (12345.0, "##0.0E+0", "12,3E+3"),
    (1.5, "[h]:mm:ss", "36:00:00"),
    (65.55 / 86400, "mm:ss.0", "01:05,6"),
    (0.75, "h:mm AM/PM", "6:00 PM"),
]


def write_formats():
    """formats.xls and formats.xlsx: one cell a row under each of FORMATS (xlwt and openpyxl
    write the fractions # ?/? and # ??/?? as the built-in numbers 12 and 13); formats.txt
    their export."""
    book = xlwt.Workbook(encoding="cp1252")
    sheet = book.add_sheet("Formats")
    xbook = openpyxl.Workbook()
    xsheet = xbook.active
    for r, (value, code, _) in enumerate(FORMATS):
        sheet.write(r, 0, value, xlwt.easyxf(num_format_str=code))
        xsheet.cell(row=r + 1, column=1, value=value).number_format = code
    book.save(os.path.join(OUT, "formats.xls"))
    xbook.save(os.path.join(OUT, "formats.xlsx"))
    with open(os.path.join(OUT, "formats.txt"), "wb") as f:
        f.write("".join(shown + "\r\n" for _, _, shown in FORMATS).encode("cp1252"))


def biff_records(data, start):
    """(offset, type, size) of the BIFF records from `start` to the sheet's EOF."""
    at = start
    while at + 4 <= len(data):
        kind, size = struct.unpack_from("<HH", data, at)
        yield at, kind, size
        if kind == 0x000A:
            return
        at += 4 + size


def write_shared_formula():
    """Formulas whose text results come after a SHRFMLA or an ARRAY record, as Excel writes a
    shared or array formula, then its STRING. xlwt writes neither: each row gets a formula and
    two numbers, whose 36 bytes then become the SHRFMLA or ARRAY and the STRING."""
    texts = [(0x04BC, "Acte partag\u00e9"), (0x0221, "R\u00e9sultat")]
    book = xlwt.Workbook(encoding="cp1252")
    sheet = book.add_sheet("Formules")
    for r in range(len(texts)):
        sheet.write(r, 0, xlwt.Formula("1+1"))
        sheet.write(r, 1, 1 / 3)
        sheet.write(r, 2, 1 / 7)
    sheet.write(len(texts), 0, 12.456, xlwt.easyxf(num_format_str="0.00"))
    path = os.path.join(OUT, "shared-formula.xls")
    book.save(path)
    with open(path, "rb") as f:
        xls = f.read()
    for r, (kind, text) in enumerate(texts):
        at = [m.start() for m in re.finditer(re.escape(struct.pack("<H", 0x0006)), xls)
              if xls[m.start() + 4: m.start() + 8] == struct.pack("<HH", r, 0)][-1]
        size = struct.unpack_from("<H", xls, at + 2)[0]
        records = list(biff_records(xls, at))
        assert [k for _, k, _ in records[1:3]] == [0x0203, 0x0203], "two NUMBER records"
        # The cached result: a text, in the STRING record that follows; the formula shared.
        result = bytes([0, 0, 0, 0, 0, 0, 0xFF, 0xFF])
        xls = patched(xls, at + 4 + 6, result)
        if kind == 0x04BC:  # the formula's fShrFmla flag
            flags = struct.unpack_from("<H", xls, at + 4 + 14)[0]
            xls = patched(xls, at + 4 + 14, struct.pack("<H", flags | 0x08))
        tokens = bytes([0x1E, 0x02, 0x00])  # ptgInt 2
        if kind == 0x04BC:
            body = struct.pack("<HHBBBBH", r, r, 0, 0, 0, 1, len(tokens)) + tokens
        else:
            body = struct.pack("<HHBBHIH", r, r, 0, 0, 0, 0, len(tokens)) + tokens
        chars = text.encode("latin-1")
        string = struct.pack("<HHHB", 0x0207, 3 + len(chars), len(chars), 0) + chars
        new = struct.pack("<HH", kind, len(body)) + body + string
        start = at + 4 + size
        assert len(new) == 36, len(new)
        xls = patched(xls, start, new)
    with open(path, "wb") as f:
        f.write(xls)
    # The same in an .xlsx: a shared formula and an array formula, each with its cached text.
    sheet_xml = ('<?xml version="1.0"?><worksheet><sheetData>'
                 '<row r="1"><c r="A1" t="str"><f t="shared" ref="A1:A2" si="0">"Acte"&amp;"'
                 ' partag\u00e9"</f><v>Acte partag\u00e9</v></c></row>'
                 '<row r="2"><c r="A2" t="str"><f t="shared" si="0"/><v>Acte partag\u00e9</v>'
                 '</c></row><row r="3"><c r="A3" t="str"><f t="array" ref="A3">"R\u00e9sultat"'
                 '</f><v>R\u00e9sultat</v></c></row><row r="4"><c r="A4"><f t="shared" '
                 'ref="A4:A5" si="1">1+1</f><v>2</v></c></row><row r="5"><c r="A5"><f '
                 't="shared" si="1"/><v>2</v></c></row></sheetData></worksheet>')
    xlsx_parts(os.path.join(OUT, "shared-formula.xlsx"), {"xl/worksheets/sheet1.xml": sheet_xml})
    with open(os.path.join(OUT, "shared-formula.txt"), "wb") as f:
        f.write("Acte partag\u00e9\r\nR\u00e9sultat\r\n12,46\r\n".encode("cp1252"))
    with open(os.path.join(OUT, "shared-formula-xlsx.txt"), "wb") as f:
        f.write("Acte partag\u00e9\r\nActe partag\u00e9\r\nR\u00e9sultat\r\n2\r\n2\r\n"
                .encode("cp1252"))


def xlsx_parts(path, parts, method=zipfile.ZIP_DEFLATED):
    """An .xlsx made of the given parts (name → text) over a minimal workbook."""
    base = {
        "[Content_Types].xml": '<?xml version="1.0"?><Types xmlns="http://schemas.'
        'openxmlformats.org/package/2006/content-types"/>',
        "xl/workbook.xml": '<?xml version="1.0"?><workbook xmlns:r="http://schemas.'
        'openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="A" '
        'sheetId="1" r:id="rId1"/></sheets></workbook>',
        "xl/_rels/workbook.xml.rels": '<?xml version="1.0"?><Relationships><Relationship '
        'Id="rId1" Target="worksheets/sheet1.xml"/></Relationships>',
        "xl/worksheets/sheet1.xml": '<?xml version="1.0"?><worksheet><sheetData><row r="1">'
        '<c r="A1" t="inlineStr"><is><t>Code</t></is></c></row></sheetData></worksheet>',
    }
    base.update(parts)
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in base.items():
            if text is not None:
                z.writestr(zipfile.ZipInfo(name, (2025, 1, 1, 0, 0, 0)), text, method)


INLINE = re.compile(r'<c ([^>]*?)t="inlineStr"><is><t(?: xml:space="preserve")?>(.*?)</t></is></c>',
                    re.S)


def write_shared_strings(source, path):
    """The .xlsx `source` as Excel saves it: its texts in xl/sharedStrings.xml, each once, in the
    order the sheet first uses them, the cells naming them by index (openpyxl writes them
    inline)."""
    index = {}
    used = [0]

    def shared(match):
        text = match.group(2)
        used[0] += 1
        n = index.setdefault(text, len(index))
        return '<c %st="s"><v>%d</v></c>' % (match.group(1), n)

    with zipfile.ZipFile(source) as z:
        parts = {info.filename: z.read(info.filename) for info in z.infolist()}
    sheet = INLINE.sub(shared, parts["xl/worksheets/sheet1.xml"].decode("utf-8"))
    parts["xl/worksheets/sheet1.xml"] = sheet.encode("utf-8")
    sst = ['<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="http://schemas.'
           'openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">'
           % (used[0], len(index))]
    sst += ['<si><t xml:space="preserve">%s</t></si>' % text for text in index]
    sst.append("</sst>")
    parts["xl/sharedStrings.xml"] = "".join(sst).encode("utf-8")
    rels = parts["xl/_rels/workbook.xml.rels"].decode("utf-8")
    parts["xl/_rels/workbook.xml.rels"] = rels.replace(
        "</Relationships>",
        '<Relationship Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
        'sharedStrings" Target="sharedStrings.xml" Id="rIdSst"/></Relationships>').encode("utf-8")
    types = parts["[Content_Types].xml"].decode("utf-8")
    parts["[Content_Types].xml"] = types.replace(
        "</Types>",
        '<Override PartName="/xl/sharedStrings.xml" ContentType="application/vnd.openxmlformats-'
        'officedocument.spreadsheetml.sharedStrings+xml"/></Types>').encode("utf-8")
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, data in parts.items():
            z.writestr(zipfile.ZipInfo(name, (2025, 1, 1, 0, 0, 0)), data, zipfile.ZIP_DEFLATED)


def shared_strings_of_samples():
    for name in ("GYNECO", "CCAM"):
        base = os.path.join(OUT, name)
        write_shared_strings(base + ".xlsx", base + "-shared-strings.xlsx")


def patched(data, offset, new):
    return data[:offset] + new + data[offset + len(new):]


def write_bad():
    """Damaged and hostile files, each to be refused with its message and nothing lost."""
    bad = os.path.join(OUT, "bad")
    os.makedirs(bad, exist_ok=True)
    with open(os.path.join(OUT, "GYNECO.xls"), "rb") as f:
        xls = f.read()
    with open(os.path.join(OUT, "GYNECO.zip"), "rb") as f:
        archive = f.read()

    def save(name, data):
        with open(os.path.join(bad, name), "wb") as f:
            f.write(data)

    save("truncated.xls", xls[: len(xls) // 2])
    save("truncated.zip", archive[: len(archive) // 2])
    # FILEPASS in place of the CODEPAGE record of the workbook's globals.
    at = xls.index(b"\x42\x00\x02\x00", 512)
    save("encrypted.xls", patched(xls, at, b"\x2f\x00"))
    # The Workbook stream's first sector: the allocation table sends it to itself, or far away.
    fat = int.from_bytes(xls[0x4C:0x50], "little")
    directory = int.from_bytes(xls[0x30:0x34], "little")
    entries = xls[512 * (directory + 1): 512 * (directory + 2)]
    for i in range(4):
        entry = entries[128 * i: 128 * (i + 1)]
        if entry[:16] == "Workbook".encode("utf-16-le"):
            start = int.from_bytes(entry[0x74:0x78], "little")
    slot = 512 * (fat + 1) + 4 * start
    save("loop.xls", patched(xls, slot, start.to_bytes(4, "little")))
    save("outside.xls", patched(xls, slot, (0x00FFFFF0).to_bytes(4, "little")))
    # An Excel 2007+ workbook saved with a password is a compound file holding EncryptedPackage.
    slot = 512 * (directory + 1) + 128 * [i for i in range(4) if entries[128 * i: 128 * i + 16]
                                           == "Workbook".encode("utf-16-le")][0]
    name = "EncryptedPackage".encode("utf-16-le") + b"\0\0"
    save("encrypted.xlsx", patched(patched(xls, slot, name), slot + 0x40,
                                   len(name).to_bytes(2, "little")))
    # An archive whose entry is encrypted (bit 0 of its flags, in both headers).
    local = archive.index(b"PK\x03\x04")
    central = archive.index(b"PK\x01\x02")
    flagged = patched(archive, local + 6, bytes([archive[local + 6] | 1]))
    save("encrypted.zip", patched(flagged, central + 8, bytes([archive[central + 8] | 1])))
    # An .ods row of empty paragraphs repeated over the whole sheet: a few bytes, no text, and
    # a used range of 2^20 rows of 2^14 cells.
    ods_content = ('<?xml version="1.0" encoding="UTF-8"?><office:document-content '
                   'xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                   'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                   'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"><office:body>'
                   '<office:spreadsheet><table:table><table:table-row '
                   'table:number-rows-repeated="1048576"><table:table-cell '
                   'table:number-columns-repeated="16384"><text:p/></table:table-cell>'
                   '</table:table-row></table:table></office:spreadsheet></office:body>'
                   '</office:document-content>')
    with zipfile.ZipFile(os.path.join(bad, "repeated.ods"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("mimetype", (2025, 1, 1, 0, 0, 0)),
                   "application/vnd.oasis.opendocument.spreadsheet", zipfile.ZIP_STORED)
        z.writestr(zipfile.ZipInfo("content.xml", (2025, 1, 1, 0, 0, 0)), ods_content,
                   zipfile.ZIP_DEFLATED)
    # 64 MB of zeros in a few kilobytes: far beyond 100 times the archive.
    with zipfile.ZipFile(os.path.join(bad, "bomb.zip"), "w", zipfile.ZIP_DEFLATED, compresslevel=9) as z:
        z.writestr(zipfile.ZipInfo("CCAM.xls", (2025, 1, 1, 0, 0, 0)), b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + bytes(64 << 20), zipfile.ZIP_DEFLATED)
    with zipfile.ZipFile(os.path.join(bad, "noworkbook.zip"), "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr(zipfile.ZipInfo("LISEZMOI.txt", (2025, 1, 1, 0, 0, 0)), "Notice de la CCAM\r\n")
    laughs = ('<?xml version="1.0"?><!DOCTYPE sst [<!ENTITY a "aaaaaaaaaa">'
              '<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;"><!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">]>'
              '<sst><si><t>&c;</t></si></sst>')
    xlsx_parts(os.path.join(bad, "entities.xlsx"), {"xl/sharedStrings.xml": laughs})
    xlsx_parts(os.path.join(bad, "nosheet.xlsx"), {
        "xl/workbook.xml": '<?xml version="1.0"?><workbook><sheets/></workbook>'})
    corner = ('<?xml version="1.0"?><worksheet><dimension ref="A1:XFD1048576"/><sheetData>'
              '<row r="1"><c r="A1" t="inlineStr"><is><t>Code</t></is></c></row>%s'
              "</sheetData></worksheet>")
    xlsx_parts(os.path.join(bad, "declared.xlsx"), {"xl/worksheets/sheet1.xml": corner % ""})
    xlsx_parts(os.path.join(bad, "corner.xlsx"), {"xl/worksheets/sheet1.xml": corner %
               '<row r="1048576"><c r="XFD1048576"><v>1</v></c></row>'})


# The reader takes a part's XML in pieces of 64 KiB as it is inflated: the characters are cut at
# multiples of 256 KiB, ends of a piece for any piece size that divides it.
PIECE = 256 * 1024


def write_pieces():
    """pieces.xlsx: a cell whose text of two-, three- and four-byte UTF-8 characters has one cut
    where each of the first two pieces of its sheet ends, and a shared string of characters
    Windows-1252 lacks (shown ?, one a UTF-16 unit) or holds above U+00FF; bad/split-doctype.xlsx:
    a document type declaration cut where the first piece ends. The reader stops a part inflated
    beyond 100 times its archive: each archive holds besides a few kilobytes of noise."""
    noise = {"noise.bin": random.Random(PIECE).randbytes(8192)}
    # 2 + 3 + 4 + 1 bytes, from a multiple of 10: the piece ends 262144 and 524288 fall 4 and 8
    # bytes into a cycle, inside the euro sign and inside the four-byte character.
    cycle = "\u00e9\u20ac\U0001f600a"
    declaration = '<?xml version="1.0" encoding="UTF-8"?>'
    head = ('<worksheet><sheetData><row r="1"><c r="A1" t="inlineStr"><is><t>Code</t></is></c>'
            '<c r="B1" t="s"><v>0</v></c></row><row r="2"><c r="A2" t="inlineStr"><is><t>')
    pad = " " * (-len(declaration + head) % 10)
    sheet = (declaration + pad + head + cycle * 60000 +
             "</t></is></c></row></sheetData></worksheet>")
    strings = ('<?xml version="1.0" encoding="UTF-8"?><sst><si><t>\u2264 \u0152 \u20ac &#x81; '
               '\U0001f600 \u00ff</t></si></sst>')
    xlsx_parts(os.path.join(OUT, "pieces.xlsx"),
               {"xl/worksheets/sheet1.xml": sheet.encode("utf-8"),
                "xl/sharedStrings.xml": strings.encode("utf-8"), **noise})
    doctype = '<!DOCTYPE worksheet [<!ENTITY a "b">]>'
    comment = "<!--" + "x" * (PIECE - 4 - len(declaration) - 7) + "-->"
    xlsx_parts(os.path.join(OUT, "bad", "split-doctype.xlsx"), {"xl/worksheets/sheet1.xml":
               declaration + comment + doctype + "<worksheet><sheetData><row><c t=\"inlineStr\">"
               "<is><t>&a;</t></is></c></row></sheetData></worksheet>", **noise})


def main(names):
    os.makedirs(OUT, exist_ok=True)
    for name in names:
        rows = read_tsv(os.path.join(TOP, "examples", name + ".TXT"))
        base = os.path.join(OUT, name)
        write_xls(rows, base + ".xls")
        write_xlsx(rows, base + ".xlsx")
        write_shared_strings(base + ".xlsx", base + "-shared-strings.xlsx")
        write_ods(rows, base + ".ods")
        write_zip(base + ".xls", base + ".zip", name + ".xls")
        write_csv(rows, base + "-semicolon.csv", ";")
        write_csv(rows, base + "-comma.csv", ",")
    write_cases()
    write_shared_formula()
    write_formats()
    write_multi()
    write_bad()
    write_pieces()


if __name__ == "__main__":
    if sys.argv[1:2] == ["--only"]:
        # Those files alone, the others left as they are.
        for name in sys.argv[2:]:
            {"shared-formula": write_shared_formula, "formats": write_formats,
             "shared-strings": shared_strings_of_samples}[name]()
    else:
        main(sys.argv[1:] or ["GYNECO", "CCAM"])
