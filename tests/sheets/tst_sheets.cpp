#include "sheets/csvtext.h"
#include "sheets/paneload.h"
#include "sheets/sheettext.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "text/textload.h"
#include "text/usererror.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

#include <utility>
#include <vector>

namespace {

QString workbook(const char* name) {
    return QStringLiteral(VANTORI_EXAMPLES "/workbooks/") + QLatin1String(name);
}

QString example(const char* name) {
    return QStringLiteral(VANTORI_EXAMPLES "/") + QLatin1String(name);
}

// The message a load raises, or an empty text when it loads.
QString loadError(const QString& path, const textload::Capacity& capacity = {}) {
    try {
        sheets::loadPaneText(path, capacity);
    } catch (const UserError& error) {
        return error.message();
    }
    return {};
}

// A compound file of 512-byte sectors (as the .xls fixtures): where each entry of its
// allocation table is, and the sectors of its Workbook stream in order.
qsizetype sectorAt(quint32 sector) {
    return (qsizetype(sector) + 1) * 512;
}
quint32 u32(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}
void put32(QByteArray& bytes, qsizetype at, quint32 value) {
    qToLittleEndian(value, bytes.data() + at);
}
std::vector<qsizetype> fatPlaces(const QByteArray& bytes) {
    std::vector<qsizetype> places;
    for (quint32 i = 0; i < std::min<quint32>(u32(bytes, 0x2C), 109); ++i)
        for (qsizetype j = 0; j < 128; ++j)
            places.push_back(sectorAt(u32(bytes, 0x4C + 4 * i)) + 4 * j);
    return places;
}
std::vector<quint32> workbookChain(const QByteArray& bytes) {
    const std::vector<qsizetype> fat = fatPlaces(bytes);
    const auto chain = [&](quint32 start) {
        std::vector<quint32> sectors;
        for (quint32 s = start; s < 0xFFFFFFFA && sectors.size() < fat.size();
             s = u32(bytes, fat[s]))
            sectors.push_back(s);
        return sectors;
    };
    for (quint32 dir : chain(u32(bytes, 0x30)))
        for (qsizetype at = sectorAt(dir); at < sectorAt(dir) + 512; at += 128)
            if (QString::fromUtf16(reinterpret_cast<const char16_t*>(bytes.constData() + at), 8) ==
                u"Workbook")
                return chain(u32(bytes, at + 0x74));
    return {};
}
// Exchanges two sectors of a stream, neither its first: their bytes, their places in the
// allocation table and every link to them. The stream reads the same.
void swapSectors(QByteArray& bytes, quint32 a, quint32 b) {
    const std::vector<qsizetype> fat = fatPlaces(bytes);
    for (qsizetype place : fat) {
        const quint32 next = u32(bytes, place);
        put32(bytes, place, next == a ? b : next == b ? a : next);
    }
    const quint32 afterA = u32(bytes, fat[a]);
    put32(bytes, fat[a], u32(bytes, fat[b]));
    put32(bytes, fat[b], afterA);
    const QByteArray sectorA = bytes.mid(sectorAt(a), 512);
    bytes.replace(sectorAt(a), 512, bytes.mid(sectorAt(b), 512));
    bytes.replace(sectorAt(b), 512, sectorA);
}

} // namespace

class TestSheets : public QObject {
    Q_OBJECT

private slots:
    // Every format the publisher or a spreadsheet makes of the samples shows the text of the
    // tab-separated export, byte for byte.
    void formatsShowTheExport_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        for (const char* name : {"GYNECO", "CCAM"}) {
            const QString txt = example(name) + QStringLiteral(".TXT");
            for (const char* kind : {".xlsx", "-shared-strings.xlsx", ".ods", ".zip"})
                QTest::newRow(QByteArray(name).append(kind).constData())
                    << workbook(name) + QLatin1String(kind) << txt;
        }
        for (const char* kind : {".xls", "-semicolon.csv", "-comma.csv"})
            QTest::newRow(QByteArray("GYNECO").append(kind).constData())
                << workbook("GYNECO") + QLatin1String(kind) << example("GYNECO.TXT");
        QTest::newRow("archive of several files: the workbook with the header")
            << workbook("multi.zip") << example("GYNECO.TXT");
        // Excel's French CSV (Windows-1252) and a UTF-8 one with its byte-order mark.
        const QByteArray utf8 = testsupport::readBytes(workbook("GYNECO-semicolon.csv"));
        QVERIFY(m_dir.isValid());
        const QString ansi = m_dir.filePath(QStringLiteral("ansi.csv"));
        const QString bom = m_dir.filePath(QStringLiteral("bom.csv"));
        QVERIFY(testsupport::writeBytes(ansi, cp1252::encodeLossy(QString::fromUtf8(utf8))));
        QVERIFY(testsupport::writeBytes(bom, "\xEF\xBB\xBF" + utf8));
        QTest::newRow("GYNECO semicolon CSV in Windows-1252") << ansi << example("GYNECO.TXT");
        QTest::newRow("GYNECO semicolon CSV, UTF-8 with BOM") << bom << example("GYNECO.TXT");
    }
    void formatsShowTheExport() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        const QByteArray expected = textload::loadText(text).bytes();
        const TextBuffer shown = sheets::loadPaneText(file);
        QCOMPARE(shown.size(), expected.size());
        QVERIFY(shown.bytes() == expected);
        QCOMPARE(shown.lineCount(), TextBuffer(expected).lineCount());
    }

    // The cells of each kind as the export shows them: number formats, General, dates,
    // percentages, booleans, merged cells by their top-left cell.
    void cellRenderings_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("xls") << workbook("cases.xls") << workbook("cases.txt");
        QTest::newRow("xlsx") << workbook("cases.xlsx") << workbook("cases.txt");
        // Fractions (the built-in numbers 12 and 13), conditions, literals between digits,
        // elapsed times and tenths of seconds.
        QTest::newRow("xls formats") << workbook("formats.xls") << workbook("formats.txt");
        QTest::newRow("xlsx formats") << workbook("formats.xlsx") << workbook("formats.txt");
    }
    void cellRenderings() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        const QByteArray expected = testsupport::readBytes(text);
        QCOMPARE(cp1252::decode(sheets::loadPaneText(file).bytes()), cp1252::decode(expected));
    }

    // A formula's text result where Excel writes it: in the STRING record after the formula's
    // SHRFMLA (a shared formula) or ARRAY record; in an .xlsx, shared formulas by their cached
    // values.
    void formulaTexts_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("text");
        QTest::newRow("xls: STRING after SHRFMLA and ARRAY")
            << workbook("shared-formula.xls") << workbook("shared-formula.txt");
        QTest::newRow("xlsx: shared and array formulas")
            << workbook("shared-formula.xlsx") << workbook("shared-formula-xlsx.txt");
    }
    void formulaTexts() {
        QFETCH(QString, file);
        QFETCH(QString, text);
        QCOMPARE(cp1252::decode(sheets::loadPaneText(file).bytes()),
                 cp1252::decode(testsupport::readBytes(text)));
    }

    // Text files stay exactly as read unless they are a spreadsheet's CSV of the CCAM.
    void csvRecognition_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("separator"); // 0: none
        QTest::newRow("tab export") << testsupport::readExample("GYNECO.TXT") << 0;
        QTest::newRow("hand-made list with semicolons")
            << QByteArray("JKHD001;frottis\r\nJKQX015;biopsie\r\n") << 0;
        QTest::newRow("header with semicolons")
            << QByteArray("Code;;Texte;Activit\xE9;Phase\r\nJKHD001;;Pr;1;0\r\n") << int(';');
        QTest::newRow("header with commas")
            << QByteArray("Code,,Texte,Activit\xE9,Phase\r\n") << int(',');
        QTest::newRow("quoted header cell over lines")
            << QByteArray("x;y\r\nCode;\"Tarif\r\n(en euro)\";Texte\r\n") << int(';');
        QTest::newRow("edition line with commas")
            << QByteArray("CNAM - CCAM version 78 applicable 01/02/2025,,,,\r\n") << int(',');
        QTest::newRow("edition line with tabs")
            << QByteArray("CNAM - CCAM version 78 applicable 01/02/2025\t\t\t\r\n") << 0;
        QTest::newRow("hand-made list whose first line names the edition")
            << QByteArray("Liste CCAM version 67; \xE0 revoir\r\nJKHD001\r\n") << 0;
        QTest::newRow("commas in a label only")
            << QByteArray("Prélèvement, frottis, biopsie\r\n") << 0;
    }
    void csvRecognition() {
        QFETCH(QByteArray, text);
        QFETCH(int, separator);
        const auto found = csvtext::ccamSeparator(text);
        QCOMPARE(found ? int(*found) : 0, separator);
    }

private:
    QTemporaryDir m_dir;

private slots:

    void csvConversion_data() {
        QTest::addColumn<QByteArray>("csv");
        QTest::addColumn<QByteArray>("tabs");
        QTest::newRow("rows widened to the widest")
            << QByteArray("a;b;c\r\nd\r\n") << QByteArray("a\tb\tc\r\nd\t\t\r\n");
        QTest::newRow("quotes doubled, separator inside")
            << QByteArray("\"a;b\";\"c\"\"d\"\r\n") << QByteArray("a;b\t\"c\"\"d\"\r\n");
        QTest::newRow("line break inside a cell")
            << QByteArray("\"x\r\ny\";z\r\n") << QByteArray("\"x\ny\"\tz\r\n");
        QTest::newRow("tab inside a cell quoted")
            << QByteArray("a\tb;c\r\n") << QByteArray("\"a\tb\"\tc\r\n");
        QTest::newRow("trailing separator, no final line break")
            << QByteArray("a;") << QByteArray("a\t\r\n");
        QTest::newRow("unclosed quote ends the text")
            << QByteArray("\"a;b") << QByteArray("a;b\r\n");
    }
    void csvConversion() {
        QFETCH(QByteArray, csv);
        QFETCH(QByteArray, tabs);
        QCOMPARE(csvtext::toTabSeparated(csv, ';'), tabs);
    }

    // Damaged and hostile files: a French message at once, naming the file.
    void badInputs_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        const QString damaged = QStringLiteral("Impossible de lire le classeur \"%1\" : %2");
        auto row = [&](const char* name, const QString& reason) {
            const QString path = workbook("bad/") + QLatin1String(name);
            QTest::newRow(name) << path << damaged.arg(QDir::toNativeSeparators(path), reason);
        };
        row("truncated.xls",
            QStringLiteral("le classeur Excel est endommagé ou tronqué (fichier composé)"));
        row("loop.xls",
            QStringLiteral("le classeur Excel est endommagé ou tronqué (fichier composé)"));
        row("outside.xls",
            QStringLiteral("le classeur Excel est endommagé ou tronqué (fichier composé)"));
        row("encrypted.xls", QStringLiteral("il est protégé par un mot de passe"));
        row("encrypted.xlsx", QStringLiteral("il est protégé par un mot de passe"));
        row("encrypted.zip", QStringLiteral("l'archive est protégée par un mot de passe"));
        row("truncated.zip", QStringLiteral("l'archive ZIP est endommagée ou tronquée"));
        row("noworkbook.zip",
            QStringLiteral("l'archive ne contient aucun classeur (.xls, .xlsx, .ods)"));
        row("entities.xlsx", QStringLiteral("le classeur déclare des entités XML, refusées"));
        // Cut where the reader's first piece of the part ends.
        row("split-doctype.xlsx", QStringLiteral("le classeur déclare des entités XML, refusées"));
        row("nosheet.xlsx", QStringLiteral("le classeur ne contient aucune feuille"));
        QTest::newRow("bomb.zip") << workbook("bad/bomb.zip")
                                  << QStringLiteral("Mémoire insuffisante");
        QTest::newRow("corner.xlsx")
            << workbook("bad/corner.xlsx") << QStringLiteral("Mémoire insuffisante");
        QTest::newRow("repeated.ods")
            << workbook("bad/repeated.ods") << QStringLiteral("Mémoire insuffisante");
    }
    void badInputs() {
        QFETCH(QString, file);
        QFETCH(QString, message);
        QCOMPARE(loadError(file), message);
    }

    // What a sheet declares is not trusted; what it holds is shown whole.
    void boundsKept() {
        const TextBuffer declared = sheets::loadPaneText(workbook("bad/declared.xlsx"));
        QCOMPARE(declared.bytes(), QByteArray("Code\r\n"));
        // A spreadsheet's CSV with a cell of 10 MB: shown whole, refused by the old list's
        // capacity as a text that large is.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("big.csv"));
        const QByteArray cell(10 << 20, 'x');
        QVERIFY(testsupport::writeBytes(path, "Code;Texte\r\nJKHD001;\"" + cell + "\"\r\n"));
        const TextBuffer big = sheets::loadPaneText(path);
        QCOMPARE(big.bytes(), "Code\tTexte\r\nJKHD001\t" + cell + "\r\n");
        QCOMPARE(loadError(path, {1 << 20, -1}),
                 QStringLiteral("Le texte dépasse la capacité du mémo"));
        QCOMPARE(loadError(workbook("GYNECO.xlsx"), {-1, 100}),
                 QStringLiteral("Le texte dépasse la capacité du mémo"));
    }

    // UTF-8 read into Windows-1252 whole where the part's pieces cut a character; a
    // character the code page lacks is `?`, one beyond U+FFFF `??` (two UTF-16 units), as
    // the text's own encoding gives them.
    void charactersAcrossPieces() {
        const QString cut = QString::fromUtf8("\u00e9\u20ac\U0001f600a").repeated(60000);
        const QString lacking = QString::fromUtf8("\u2264 \u0152 \u20ac \u0081 \U0001f600 \u00ff");
        const QByteArray expected =
            "Code\t" + cp1252::encodeLossy(lacking) + "\r\n" + cp1252::encodeLossy(cut) + "\t\r\n";
        QCOMPARE(expected.mid(5, 14), QByteArray("? \x8c \x80 \x81 ?? \xff\r\n"));
        QCOMPARE(sheets::loadPaneText(workbook("pieces.xlsx")).bytes(), expected);
    }

    // A sheet's cells as the pane shows them, whatever order they come in: the text equals the
    // export made into the pane's form by the text load, and its line breaks are those counted.
    void sheetAsThePaneHoldsIt_data() {
        QTest::addColumn<QByteArrayList>("steps"); // "set R C text", "touch R C", "merge R R C C"
        QTest::addColumn<QByteArray>("pane");
        QTest::newRow("rows of different widths")
            << QByteArrayList{"set 0 0 Code", "set 0 2 Texte", "set 1 0 A"}
            << QByteArray("Code\t\tTexte\r\nA\t\t\r\n");
        QTest::newRow("a line break ending the sheet's last cell")
            << QByteArrayList{"set 0 0 a", "set 1 1 x\n"} << QByteArray("a\t\r\n\t\"x\r\n\"\r\n");
        QTest::newRow("quotes, a tab and each kind of line break")
            << QByteArrayList{"set 0 0 dit \"oui\"", "set 0 1 a\tb", "set 0 2 c\r\nd\re\nf\r"}
            << QByteArray("\"dit \"\"oui\"\"\"\t\"a\tb\"\t\"c\r\nd\r\ne\r\nf\r\n\"\r\n");
        QTest::newRow("a cell set before the last one of its row")
            << QByteArrayList{"set 0 1 b", "set 0 0 a", "set 1 0 c"}
            << QByteArray("a\tb\r\nc\t\r\n");
        QTest::newRow("a row set after a later one, quoted cells before it")
            << QByteArrayList{"set 0 0 x\ny", "set 0 1 q\"", "set 2 0 c", "set 0 2 tard"}
            << QByteArray("\"x\r\ny\"\t\"q\"\"\"\ttard\r\n\t\t\r\nc\t\t\r\n");
        QTest::newRow("the same cell set twice")
            << QByteArrayList{"set 0 0 ancien", "set 0 0 nouveau", "set 0 1 b"}
            << QByteArray("nouveau\tb\r\n");
        QTest::newRow("a merged range over empty cells")
            << QByteArrayList{"set 0 0 titre", "touch 0 3", "merge 0 0 0 3", "set 1 0 a"}
            << QByteArray("titre\t\t\t\r\na\t\t\t\r\n");
        QTest::newRow("a merged range hiding texts")
            << QByteArrayList{"set 0 0 t", "set 0 1 cach\xE9", "set 1 0 h", "set 1 2 vu",
                              "merge 0 1 0 1"}
            << QByteArray("t\t\t\r\n\t\tvu\r\n");
        QTest::newRow("many empty rows between two")
            << QByteArrayList{"set 0 0 a", "set 5000 0 b"}
            << "a\r\n" + QByteArray("\r\n").repeated(4999) + "b\r\n";
        QTest::newRow("many empty columns between two")
            << QByteArrayList{"set 0 0 a", "set 0 300 b", "set 1 1 c"}
            << "a" + QByteArray(300, '\t') + "b\r\n\tc" + QByteArray(299, '\t') + "\r\n";
        QTest::newRow("gaps of 16 empty columns, then of 17")
            << QByteArrayList{"set 0 0 a", "set 0 17 b", "set 0 35 c"}
            << "a" + QByteArray(17, '\t') + "b" + QByteArray(18, '\t') + "c\r\n";
        QTest::newRow("formatted blank cells past the texts")
            << QByteArrayList{"touch 2 2", "set 0 0 a"} << QByteArray("a\t\t\r\n\t\t\r\n\t\t\r\n");
        QTest::newRow("no text") << QByteArrayList{"touch 1 1"} << QByteArray("\t\r\n\t\r\n");
        QTest::newRow("empty") << QByteArrayList{} << QByteArray();
    }
    void sheetAsThePaneHoldsIt() {
        QFETCH(QByteArrayList, steps);
        QFETCH(QByteArray, pane);
        sheets::SheetText sheet;
        for (const QByteArray& step : steps) {
            const QByteArrayList words = step.split(' ');
            const auto at = [&](int i) { return quint32(words.value(i).toUInt()); };
            if (words[0] == "set")
                sheet.setCell(at(1), at(2),
                              step.mid(words[0].size() + words[1].size() + words[2].size() + 3));
            else if (words[0] == "touch")
                sheet.touch(at(1), at(2));
            else
                sheet.keepTopLeft(at(1), at(2), at(3), at(4));
        }
        const QByteArray exported = sheet.exportText();
        QVERIFY(exported.size() <= sheet.exportSize());
        const qint64 breaks = sheet.paneLineBreaks();
        const QByteArray assembled = textload::assembleText(exported).bytes();
        const QByteArray taken = sheet.takePaneText();
        QCOMPARE(taken, pane);
        QCOMPARE(taken, assembled);
        QCOMPARE(breaks, qint64(taken.count('\n')));
        QCOMPARE(sheet.rowCount(), 0u);
    }

    // A workbook's text meets the pane's capacity as its text file does: taken at the exact
    // bytes and lines, refused one below.
    void capacityAtItsBoundary_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow("text") << example("GYNECO.TXT");
        for (const char* kind : {".xls", ".xlsx", ".ods", ".zip"})
            QTest::newRow(kind) << workbook("GYNECO") + QLatin1String(kind);
    }
    void capacityAtItsBoundary() {
        QFETCH(QString, file);
        const QByteArray exported = testsupport::readBytes(example("GYNECO.TXT"));
        const qsizetype bytes = exported.size();
        const qsizetype lines = exported.count('\n');
        const QString over = QStringLiteral("Le texte dépasse la capacité du mémo");
        QCOMPARE(loadError(file, {bytes, lines}), QString());
        QCOMPARE(loadError(file, {bytes - 1, -1}), over);
        QCOMPARE(loadError(file, {-1, lines - 1}), over);
    }

    // The .xls stream is gathered inside the file's bytes: whatever the order of its sectors
    // in the file, the workbook reads the same.
    void xlsSectorsOutOfOrder_data() {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("second");
        QTest::newRow("two neighbours exchanged") << 1 << 2;
        QTest::newRow("one near the end exchanged with one near the start") << 1 << -2;
    }
    void xlsSectorsOutOfOrder() {
        QFETCH(int, first);
        QFETCH(int, second);
        QByteArray bytes = testsupport::readBytes(workbook("GYNECO.xls"));
        const std::vector<quint32> chain = workbookChain(bytes);
        QVERIFY(chain.size() > 8);
        const auto pick = [&](int i) { return chain[size_t(i >= 0 ? i : int(chain.size()) + i)]; };
        swapSectors(bytes, pick(first), pick(second));
        QVERIFY(workbookChain(bytes) != chain);
        const QString path = m_dir.filePath(QStringLiteral("shuffled.xls"));
        QVERIFY(testsupport::writeBytes(path, bytes));
        QVERIFY(sheets::loadPaneText(path).bytes() ==
                textload::loadText(example("GYNECO.TXT")).bytes());
    }

    // A file that only looks like a workbook by its name is read as text.
    void contentNotName() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("liste.xls"));
        QVERIFY(testsupport::writeBytes(path, "JKHD001\r\nJKQX015\r\n"));
        QCOMPARE(sheets::loadPaneText(path).bytes(), QByteArray("JKHD001\r\nJKQX015\r\n"));
        const QString renamed = dir.filePath(QStringLiteral("CCAM.TXT"));
        QVERIFY(QFile::copy(workbook("GYNECO.xlsx"), renamed));
        QCOMPARE(sheets::loadPaneText(renamed).bytes(),
                 textload::loadText(example("GYNECO.TXT")).bytes());
    }
};

QTEST_GUILESS_MAIN(TestSheets)
#include "tst_sheets.moc"
