#pragma once

#include <QString>

#include <memory>

/// Numbers as a French spreadsheet displays them under a cell's number format: the format codes
/// of Excel (built-in numbers and the workbook's own codes), read the way the text export « as
/// displayed » writes the cell.
namespace numberformat {

/// The code of a built-in format number (0 General, 2 `0.00`, 14 the short date…), or an
/// empty text for one this table lacks (shown as General).
QString builtinCode(int id);

/// `value` shown under `code`: General (or an empty code) the shortest form that reads back the
/// same, with a decimal comma (`19,03`, `1E+20`); `0.00` two decimals (`12,46`); `#,##0` groups
/// of three with a no-break space; `%` the value × 100; `E+00` scientific; dates and times
/// (`dd/mm/yyyy`, `hh:mm`, `[h]:mm:ss`, `mm:ss.0`) from the serial day number (from 1900, or
/// 1904 when `date1904`); fractions (`# ?/?`, `?/4`); the sections `positive;negative;zero;text`
/// or chosen by conditions (`[>100]`), literals in quotes, `\x`, `_x` and between digits,
/// currencies shown, colours and locales dropped.
QString format(double value, const QString& code, bool date1904 = false);

/// format() for the cells of a sheet: the last code's sections are kept, read once (a sheet's
/// cells share a few codes).
class Formatter {
public:
    Formatter();
    ~Formatter();
    Formatter(const Formatter&) = delete;
    Formatter& operator=(const Formatter&) = delete;
    QString format(double value, const QString& code, bool date1904 = false);

private:
    struct Sections;
    std::unique_ptr<Sections> m_last;
};

/// The shortest form of `value` that reads back the same, decimal comma (General).
QString general(double value);

} // namespace numberformat
