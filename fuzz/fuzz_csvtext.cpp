// The spreadsheet's CSV: the conversion to the tab-separated export gives what a plain reading
// of the CSV rules gives (records cut at the separator outside quotes, "" a quote inside quotes,
// text after a closing quote kept, rows widened to the widest), and the separator found is one
// whose cutting of the first rows names the CCAM's header, or follows the edition line.

#include "reference.h"
#include "sheets/csvtext.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

using Rows = std::vector<std::vector<QByteArray>>;

Rows readCsv(const QByteArray& t, char sep) {
    Rows rows;
    std::vector<QByteArray> row;
    QByteArray cell;
    bool quoted = false;
    bool cellStart = true;
    bool pending = false; // something of the record read
    for (qsizetype i = 0; i < t.size(); ++i) {
        const char c = t[i];
        pending = true;
        if (quoted) {
            if (c == '"' && i + 1 < t.size() && t[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (c == '"') {
                quoted = false;
            } else {
                cell += c;
            }
            continue;
        }
        if (c == '"' && cellStart) {
            quoted = true;
            cellStart = false;
        } else if (c == sep) {
            row.push_back(cell);
            cell.clear();
            cellStart = true;
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < t.size() && t[i + 1] == '\n')
                ++i;
            row.push_back(cell);
            rows.push_back(row);
            row.clear();
            cell.clear();
            cellStart = true;
            pending = false;
        } else {
            cell += c;
            cellStart = false;
        }
    }
    if (pending) {
        row.push_back(cell);
        rows.push_back(row);
    }
    return rows;
}

QByteArray writeTabs(const Rows& rows) {
    std::size_t width = 0;
    for (const auto& r : rows)
        width = std::max(width, r.size());
    QByteArray out;
    for (const auto& r : rows) {
        for (std::size_t i = 0; i < width; ++i) {
            if (i > 0)
                out += '\t';
            if (i >= r.size())
                continue;
            QByteArray cell = r[i];
            cell.replace("\r\n", "\n");
            cell.replace('\r', '\n');
            if (cell.contains('\t') || cell.contains('"') || cell.contains('\n'))
                cell = '"' + cell.replace("\"", "\"\"") + '"';
            out += cell;
        }
        out += "\r\n";
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text(reinterpret_cast<const char*>(data), qsizetype(size));
    for (char sep : {';', ','}) {
        const QByteArray got = csvtext::toTabSeparated(text, sep);
        const QByteArray want = writeTabs(readCsv(text, sep));
        CHECK_DETAIL(got == want, "obtenu " + got.toHex() + "\n  attendu " + want.toHex());
    }
    if (const auto sep = csvtext::ccamSeparator(text)) {
        CHECK(*sep == ';' || *sep == ',');
        // Either the header is named in a row cut at it, or the first line names the edition.
        const Rows rows = readCsv(text.left(64 * 1024), *sep);
        bool header = false;
        for (std::size_t r = 0; r < std::min<std::size_t>(rows.size(), 4); ++r) {
            int names = 0;
            for (const QByteArray& cell : rows[r]) {
                const QByteArray c = cell.trimmed();
                names += c == "Code" || c == "Texte" || c == "Activit\xE9" || c == "Phase";
            }
            header = header || names >= 2;
        }
        const qsizetype lineEnd = text.indexOf('\n');
        CHECK(header || text.left(lineEnd < 0 ? text.size() : lineEnd).contains("CCAM version"));
    }
    return 0;
}
