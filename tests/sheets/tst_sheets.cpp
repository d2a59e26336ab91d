#include "sheets/csvtext.h"
#include "sheets/paneload.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "text/textload.h"
#include "text/usererror.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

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
            for (const char* kind : {".xlsx", ".ods", ".zip"})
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
