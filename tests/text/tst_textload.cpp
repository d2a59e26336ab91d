#include "system/fileread.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "text/textload.h"
#include "text/usererror.h"
#include "textassembler.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>

namespace {

QByteArray bytesOf(std::initializer_list<int> values) {
    QByteArray out;
    for (int v : values)
        out.append(char(v));
    return out;
}

// A byte-by-byte reading of the line-break rule, to check the in-place version against.
QByteArray referenceLineEnds(const QByteArray& in) {
    QByteArray out;
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\r') {
            out += "\r\n";
            if (i + 1 < in.size() && in[i + 1] == '\n')
                ++i;
        } else if (in[i] == '\n') {
            out += "\r\n";
        } else {
            out += in[i];
        }
    }
    return out;
}

QList<QByteArray> splitOnCrLf(const QByteArray& text) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype at; (at = text.indexOf("\r\n", start)) >= 0; start = at + 2)
        lines.append(text.mid(start, at - start));
    lines.append(text.mid(start));
    return lines;
}

QString openMessage(const QString& absolutePath, const QString& reason) {
    return QStringLiteral("Impossible d'ouvrir le fichier \"%1\". %2")
        .arg(QDir::toNativeSeparators(absolutePath), reason);
}

} // namespace

class TestTextLoad : public QObject {
    Q_OBJECT

private slots:
    void lineEnds_data();
    void lineEnds();
    void lineEndsMatchByteRule();
    void lineEndsAcrossPieces();
    void characterSets_data();
    void characterSets();
    void utf8Detection_data();
    void utf8Detection();
    void utf8VariantOfTheRealFile();
    void utf8EncodedAsUtf16Is();
    void realFileLines();
    void fileWithoutSize();
    void cannotOpen_data();
    void cannotOpen();
    void relativeNameReportedAbsolute();
    void accentsAndBlanksInTheName();
    void systemName_data();
    void systemName();
    void reasons_data();
    void reasons();
    void unknownReasonFromSystem();
};

void TestTextLoad::lineEnds_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("empty file") << QByteArray() << QByteArray();
    QTest::newRow("CR LF kept") << QByteArray("ab\r\ncd\r\n") << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("CR LF, last line without break")
        << QByteArray("ab\r\ncd") << QByteArray("ab\r\ncd");
    QTest::newRow("LF only") << QByteArray("ab\ncd\n") << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("LF only, last line without break")
        << QByteArray("ab\ncd") << QByteArray("ab\r\ncd");
    QTest::newRow("CR only") << QByteArray("ab\rcd\r") << QByteArray("ab\r\ncd\r\n");
    QTest::newRow("CR only, last line without break")
        << QByteArray("ab\rcd") << QByteArray("ab\r\ncd");
    QTest::newRow("LF CR is two breaks around an empty line")
        << QByteArray("ab\n\rcd") << QByteArray("ab\r\n\r\ncd");
    QTest::newRow("breaks only") << QByteArray("\n\r\r\n\n") << QByteArray("\r\n\r\n\r\n\r\n");
    QTest::newRow("lone LF at the very start") << QByteArray("\nab") << QByteArray("\r\nab");
    QTest::newRow("lone CR at the very end") << QByteArray("ab\r") << QByteArray("ab\r\n");
    QTest::newRow("CR CR LF") << QByteArray("a\r\r\nb") << QByteArray("a\r\n\r\nb");
    QTest::newRow("export rows in CR LF, cells with bare LF")
        << QByteArray("JKHD001\t\"Tarif\nSecteur 1\"\t12,46\r\nJKHD002\tx\r\n")
        << QByteArray("JKHD001\t\"Tarif\r\nSecteur 1\"\t12,46\r\nJKHD002\tx\r\n");
    QTest::newRow("export, last row without break")
        << QByteArray("A\t\"x\ny\"\r\nB\t\"z\nw\"") << QByteArray("A\t\"x\r\ny\"\r\nB\t\"z\r\nw\"");
    QTest::newRow("only the tail widens") << QByteArray("line one\r\nline two\r\nthree\n")
                                          << QByteArray("line one\r\nline two\r\nthree\r\n");
    QTest::newRow("NUL bytes kept") << QByteArray("a\0b\nc\0", 6) << QByteArray("a\0b\r\nc\0", 7);
}

void TestTextLoad::lineEnds() {
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    QVERIFY(testsupport::writeBytes(path, raw));
    QCOMPARE(textload::loadTextFile(path), expected);
    QCOMPARE(textload::normalizeText(raw), expected);
}

void TestTextLoad::lineEndsMatchByteRule() {
    // Random mixes of breaks and text, long enough that the backward move crosses many runs.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QRandomGenerator rng(20250201);
    const char alphabet[] = {'\r', '\n', 'a', 'b', '\t', ' ', '\0'};
    for (int round = 0; round < 200; ++round) {
        QByteArray raw;
        const int length = int(rng.bounded(1, 3000));
        const int breakWeight = int(rng.bounded(1, 8)); // sparse to dense line breaks
        for (int i = 0; i < length; ++i) {
            const bool isBreak = int(rng.bounded(16)) < breakWeight;
            raw += isBreak ? alphabet[rng.bounded(2)] : alphabet[2 + rng.bounded(5)];
        }
        const QString path = dir.filePath(QStringLiteral("r%1.txt").arg(round));
        QVERIFY(testsupport::writeBytes(path, raw));
        QCOMPARE(textload::loadTextFile(path), referenceLineEnds(raw));
    }
}

void TestTextLoad::lineEndsAcrossPieces() {
    // The file is read in pieces: each kind of break, and a UTF-8 sequence, is put on either
    // side of each piece boundary of a file several pieces long.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const qsizetype piece = TextAssembler::kPieceSize;
    const QByteArray breaks[] = {"\r", "\n", "\r\n", "\n\r", "\r\r", "\n\n", "\xC3\xA9"};
    int round = 0;
    for (const QByteArray& brk : breaks) {
        for (qsizetype shift = -2; shift <= 1; ++shift) {
            QByteArray raw(3 * piece + 100, 'x');
            for (qsizetype i = 0; i < raw.size(); i += 97)
                raw[i] = '\t';
            for (qsizetype boundary = piece; boundary < raw.size(); boundary += piece)
                raw.replace(boundary + shift, brk.size(), brk);
            const QString path = dir.filePath(QStringLiteral("p%1.txt").arg(round++));
            QVERIFY(testsupport::writeBytes(path, raw));
            const QByteArray expected = textload::normalizeText(raw);
            QCOMPARE(textload::loadTextFile(path), expected);
            if (brk.startsWith('\xC3'))
                QCOMPARE(expected.count('\xE9'), 3); // decoded as UTF-8 across the boundaries
            else
                QCOMPARE(expected, referenceLineEnds(raw));
        }
    }
}

void TestTextLoad::characterSets_data() {
    QTest::addColumn<QByteArray>("raw");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("pure ASCII taken as is")
        << QByteArray("JKHD001\tFrottis") << QByteArray("JKHD001\tFrottis");
    QTest::newRow("Windows-1252 é € ’ and no-break space taken byte for byte")
        << bytesOf({'d', 0xE9, 'j', 0xE0, ' ', 0x80, 0x92, 0xA0, ':'})
        << bytesOf({'d', 0xE9, 'j', 0xE0, ' ', 0x80, 0x92, 0xA0, ':'});
    QTest::newRow("UTF-8 without BOM")
        << QByteArray("Pr\xC3\xA9l\xC3\xA8vement \xE2\x82\xAC \xE2\x80\x99\xC2\xA0:")
        << bytesOf({'P', 'r', 0xE9, 'l', 0xE8, 'v', 'e', 'm', 'e', 'n', 't', ' ', 0x80, ' ', 0x92,
                    0xA0, ':'});
    QTest::newRow("UTF-8 with BOM, BOM dropped") << QByteArray("\xEF\xBB\xBF"
                                                               "caf\xC3\xA9\n")
                                                 << bytesOf({'c', 'a', 'f', 0xE9, '\r', '\n'});
    QTest::newRow("BOM alone before ASCII is dropped") << QByteArray("\xEF\xBB\xBF"
                                                                     "abc")
                                                       << QByteArray("abc");
    QTest::newRow("character Windows-1252 lacks gives one ?") << QByteArray("a\xE2\x89\xA5"
                                                                            "b\xCE\xBC"
                                                                            "c")
                                                              << QByteArray("a?b?c");
    QTest::newRow("4-byte sequence gives one ?")
        << QByteArray("x\xF0\x9F\x98\x80y\xF4\x8F\xBF\xBFz") << QByteArray("x?y?z");
    QTest::newRow("UTF-8 C1 control without a glyph gives ?, undefined 0x81 kept")
        << QByteArray("\xC2\x80\xC2\x81") << QByteArray("?\x81");
    QTest::newRow("UTF-8 with mixed line ends")
        << QByteArray("\xC3\xA9\n\xC3\xA9\r\xC3\xA9\r\n")
        << bytesOf({0xE9, 13, 10, 0xE9, 13, 10, 0xE9, 13, 10});
    QTest::newRow("UTF-8 with NUL bytes")
        << QByteArray("\xC3\xA9\0\xC3\xA9", 5) << bytesOf({0xE9, 0, 0xE9});
    QTest::newRow("invalid UTF-8 after valid sequences taken byte for byte")
        << QByteArray("\xC3\xA9t\xE9") << QByteArray("\xC3\xA9t\xE9");
    QTest::newRow("truncated sequence at the end taken byte for byte")
        << QByteArray("\xC3\xA9\xE2\x82") << QByteArray("\xC3\xA9\xE2\x82");
    QTest::newRow("overlong form taken byte for byte")
        << QByteArray("\xC3\xA9\xC0\xAF") << QByteArray("\xC3\xA9\xC0\xAF");
    QTest::newRow("encoded surrogate taken byte for byte")
        << QByteArray("\xC3\xA9\xED\xA0\x80") << QByteArray("\xC3\xA9\xED\xA0\x80");
    QTest::newRow("code point above U+10FFFF taken byte for byte")
        << QByteArray("\xC3\xA9\xF4\x90\x80\x80") << QByteArray("\xC3\xA9\xF4\x90\x80\x80");
}

void TestTextLoad::characterSets() {
    QFETCH(QByteArray, raw);
    QFETCH(QByteArray, expected);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("c.txt"));
    QVERIFY(testsupport::writeBytes(path, raw));
    QCOMPARE(textload::loadTextFile(path), expected);
}

void TestTextLoad::utf8Detection_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("expected");

    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("pure ASCII is not multi-byte") << QByteArray("abc\r\ndef\t123456789") << false;
    QTest::newRow("two-byte sequence") << QByteArray("caf\xC3\xA9") << true;
    QTest::newRow("three-byte sequence") << QByteArray("\xE2\x82\xAC") << true;
    QTest::newRow("four-byte sequence") << QByteArray("\xF0\x9F\x98\x80") << true;
    QTest::newRow("highest code point") << QByteArray("\xF4\x8F\xBF\xBF") << true;
    QTest::newRow("lone Windows-1252 é") << QByteArray("caf\xE9") << false;
    QTest::newRow("é then ASCII") << QByteArray("\xE9t\xE9") << false;
    QTest::newRow("lone continuation byte") << QByteArray("a\x80") << false;
    QTest::newRow("overlong two-byte C0") << QByteArray("\xC0\x80") << false;
    QTest::newRow("overlong two-byte C1") << QByteArray("\xC1\xBF") << false;
    QTest::newRow("overlong three-byte") << QByteArray("\xE0\x9F\xBF") << false;
    QTest::newRow("overlong four-byte") << QByteArray("\xF0\x8F\xBF\xBF") << false;
    QTest::newRow("encoded high surrogate") << QByteArray("\xED\xA0\x80") << false;
    QTest::newRow("encoded low surrogate") << QByteArray("\xED\xBF\xBF") << false;
    QTest::newRow("last code point before surrogates") << QByteArray("\xED\x9F\xBF") << true;
    QTest::newRow("above U+10FFFF") << QByteArray("\xF4\x90\x80\x80") << false;
    QTest::newRow("F5 lead byte") << QByteArray("\xF5\x80\x80\x80") << false;
    QTest::newRow("sequence cut by the end") << QByteArray("ab\xE2\x82") << false;
    QTest::newRow("sequence cut by ASCII") << QByteArray("\xE2\x82z") << false;
    QTest::newRow("invalid byte far after a valid one")
        << QByteArray("\xC3\xA9" + QByteArray(100, 'x') + "\xFF") << false;
    QTest::newRow("valid byte after long ASCII")
        << QByteArray(QByteArray(101, 'x') + "\xC3\xA9") << true;
}

void TestTextLoad::utf8Detection() {
    QFETCH(QByteArray, bytes);
    QFETCH(bool, expected);
    QCOMPARE(textload::isMultiByteUtf8(bytes), expected);
}

// Windows-1252 from UTF-8 gives, character by character, the bytes the same text in UTF-16
// gives: every character of the BMP, one beyond it, and bytes that are no UTF-8.
void TestTextLoad::utf8EncodedAsUtf16Is() {
    QString text;
    for (char32_t u = 1; u <= 0xFFFF; ++u)
        if (u < 0xD800 || u > 0xDFFF)
            text += QChar(char16_t(u));
    text += QString::fromUcs4(U"\U0001F600");
    const QByteArray utf8 = text.toUtf8();
    QByteArray fromUtf8("kept");
    cp1252::appendLossyUtf8(fromUtf8, utf8.constData(), utf8.size());
    QCOMPARE(fromUtf8, "kept" + cp1252::encodeLossy(text));
    QByteArray invalid;
    cp1252::appendLossyUtf8(invalid, "a\xC3\xC0\x80\xE2\x82\xED\xA0\x80z", 10);
    QCOMPARE(invalid, QByteArray("a??????z")); // C3, C0, 80, E2, 82, then a surrogate
}

void TestTextLoad::utf8VariantOfTheRealFile() {
    const QString original = QStringLiteral(VANTORI_EXAMPLES "/CCAM.TXT");
    const QByteArray raw = testsupport::readBytes(original);
    QVERIFY(!raw.isEmpty());
    QVERIFY(!textload::isMultiByteUtf8(raw));

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString utf8Path = dir.filePath(QStringLiteral("CCAM-utf8.TXT"));
    QVERIFY(testsupport::writeBytes(utf8Path, cp1252::decode(raw).toUtf8()));
    QCOMPARE(textload::loadTextFile(utf8Path), textload::loadTextFile(original));
}

void TestTextLoad::realFileLines() {
    const QString path = QStringLiteral(VANTORI_EXAMPLES "/CCAM.TXT");
    const QByteArray raw = testsupport::readBytes(path);
    QVERIFY(raw.contains("\r\n"));
    QList<QByteArray> expected = raw.split('\n');
    for (QByteArray& line : expected) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    const QByteArray loaded = textload::loadTextFile(path);
    QCOMPARE(splitOnCrLf(loaded), expected);
    QVERIFY(!loaded.contains("\r\r"));
}

void TestTextLoad::fileWithoutSize() {
#ifdef Q_OS_LINUX
    // /proc files announce no size: the load must read on to the end of file all the same.
    const QString path = QStringLiteral("/proc/self/cmdline");
    const QByteArray raw = testsupport::readBytes(path);
    QVERIFY(raw.size() > 1);
    QCOMPARE(textload::loadTextFile(path), textload::normalizeText(raw));
#else
    QSKIP("Windows: needs a file whose size the system does not report (/proc)");
#endif
}

void TestTextLoad::cannotOpen_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");

    QTest::newRow("missing file") << QStringLiteral("absent.txt")
                                  << QStringLiteral("Aucun fichier ou dossier de ce nom");
    QTest::newRow("missing folder on the way")
        << QStringLiteral("absent/x.txt") << QStringLiteral("Aucun fichier ou dossier de ce nom");
    QTest::newRow("a folder") << QStringLiteral("dossier") << QStringLiteral("C'est un dossier");
    QTest::newRow("path through a regular file")
        << QStringLiteral("plain.txt/x.txt")
        << QStringLiteral("Un élément du chemin n'est pas un dossier");
}

void TestTextLoad::cannotOpen() {
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("dossier")));
    QVERIFY(testsupport::writeBytes(dir.filePath(QStringLiteral("plain.txt")), "x"));

    const QString path = dir.filePath(name);
    try {
        textload::loadTextFile(path);
        QFAIL("the load should have failed");
    } catch (const UserError& e) {
        QCOMPARE(e.message(), openMessage(QFileInfo(path).absoluteFilePath(), reason));
    }
}

void TestTextLoad::relativeNameReportedAbsolute() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir.path()));
    QString message;
    try {
        textload::loadTextFile(QStringLiteral("GYNECO.TXT"));
    } catch (const UserError& e) {
        message = e.message();
    }
    QVERIFY(QDir::setCurrent(previous));
    const QString absolute = QDir(dir.path()).absoluteFilePath(QStringLiteral("GYNECO.TXT"));
    QCOMPARE(message, openMessage(absolute, QStringLiteral("Aucun fichier ou dossier de ce nom")));
}

void TestTextLoad::accentsAndBlanksInTheName() {
    // A user folder with accents and a file name with blanks, as Windows users have them.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString folder = dir.filePath(QStringLiteral("Hélène/Documents"));
    QVERIFY(QDir().mkpath(folder));
    const QString name = folder + QStringLiteral("/CCAM V81.txt");
    QVERIFY(testsupport::writeBytes(name, "JKHD001\tPr\xE9l\xE8vement\n"));
    QCOMPARE(textload::loadTextFile(name), QByteArray("JKHD001\tPr\xE9l\xE8vement\r\n"));
    QVERIFY(textload::loadTextFile(QDir::toNativeSeparators(name)).startsWith("JKHD001"));
}

void TestTextLoad::systemName_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("handed");
#ifdef _WIN32
    // Windows gets UTF-16 names with backslashes: drive letters and network shares alike.
    QTest::newRow("drive letter, accents, blanks")
        << QStringLiteral("C:/Users/Hélène/Documents/CCAM V81.txt")
        << QStringLiteral("C:\\Users\\Hélène\\Documents\\CCAM V81.txt");
    QTest::newRow("drive letter as stored") << QStringLiteral("C:\\Users\\Hélène\\CCAM.TXT")
                                            << QStringLiteral("C:\\Users\\Hélène\\CCAM.TXT");
    QTest::newRow("network share as stored") << QStringLiteral("\\\\serveur\\partage\\CCAM.TXT")
                                             << QStringLiteral("\\\\serveur\\partage\\CCAM.TXT");
    QTest::newRow("network share with slashes")
        << QStringLiteral("//serveur/partage/CCAM V81.txt")
        << QStringLiteral("\\\\serveur\\partage\\CCAM V81.txt");
    // Past 247 characters, the long-path forms, cleaned first (the system cleans them no more).
    const QString deep = QStringLiteral("Dossier des nomenclatures/").repeated(11);
    QTest::newRow("long path on a drive")
        << QStringLiteral("C:/CCAM/../") + deep + QStringLiteral("CCAM.TXT")
        << QStringLiteral("\\\\?\\C:\\") + QDir::toNativeSeparators(deep) +
               QStringLiteral("CCAM.TXT");
    QTest::newRow("long path on a share")
        << QStringLiteral("//serveur/partage/") + deep + QStringLiteral("CCAM.TXT")
        << QStringLiteral("\\\\?\\UNC\\serveur\\partage\\") + QDir::toNativeSeparators(deep) +
               QStringLiteral("CCAM.TXT");
    QTest::newRow("247 characters stay as they are")
        << QStringLiteral("C:/") + QString(240, u'a') + QStringLiteral(".TXT")
        << QStringLiteral("C:\\") + QString(240, u'a') + QStringLiteral(".TXT");
#else
    // Unix takes the name as it is: a backslash is a character of a file name there.
    QTest::newRow("accents, blanks") << QStringLiteral("/home/hélène/CCAM V81.txt")
                                     << QStringLiteral("/home/hélène/CCAM V81.txt");
    QTest::newRow("backslashes") << QStringLiteral("\\\\serveur\\CCAM.TXT")
                                 << QStringLiteral("\\\\serveur\\CCAM.TXT");
#endif
}

void TestTextLoad::systemName() {
    QFETCH(QString, name);
    QFETCH(QString, handed);
    QCOMPARE(fileread::systemName(name), handed);
}

void TestTextLoad::reasons_data() {
    QTest::addColumn<int>("errorNumber");
    QTest::addColumn<QString>("expected");

    QTest::newRow("ENOENT") << ENOENT << QStringLiteral("Aucun fichier ou dossier de ce nom");
    QTest::newRow("EACCES") << EACCES << QStringLiteral("Permission refusée");
    QTest::newRow("EISDIR") << EISDIR << QStringLiteral("C'est un dossier");
    QTest::newRow("ENOTDIR") << ENOTDIR
                             << QStringLiteral("Un élément du chemin n'est pas un dossier");
    QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << QStringLiteral("Nom de fichier trop long");
    QTest::newRow("ELOOP") << ELOOP << QStringLiteral("Trop de niveaux de liens symboliques");
    QTest::newRow("EIO") << EIO << QStringLiteral("Erreur d'entrée-sortie");
    QTest::newRow("ENOMEM") << ENOMEM << QStringLiteral("Mémoire insuffisante");
    QTest::newRow("EMFILE") << EMFILE << QStringLiteral("Trop de fichiers ouverts");
    QTest::newRow("ENFILE") << ENFILE << QStringLiteral("Trop de fichiers ouverts");
}

void TestTextLoad::reasons() {
    QFETCH(int, errorNumber);
    QFETCH(QString, expected);
    QCOMPARE(textload::systemReason(errorNumber), expected);
}

void TestTextLoad::unknownReasonFromSystem() {
    // A value outside the French table falls back to the system's text, cleaned for the box.
    const QString reason = textload::systemReason(ECHILD);
    QVERIFY(!reason.isEmpty());
    const QChar last = reason.back();
    QVERIFY(last.unicode() > 32 && last != u'.');
    QVERIFY(reason != textload::systemReason(ENOENT));
}

QTEST_GUILESS_MAIN(TestTextLoad)
#include "tst_textload.moc"
