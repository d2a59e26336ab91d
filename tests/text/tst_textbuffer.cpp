// The line index against a plain reading of the text: where each line starts and ends, the
// line of each position, the longest line and the width bounds of the groups of lines, for
// texts of every shape (empty lines only, one long line, long and short lines mixed, lone
// breaks), built from bytes and by the file load alike.

#include "testsupport.h"
#include "text/textbuffer.h"
#include "text/textload.h"

#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// Line starts of a CR LF text: 0 and the byte after each LF.
std::vector<qsizetype> referenceStarts(const QByteArray& text) {
    std::vector<qsizetype> starts{0};
    for (qsizetype i = 0; i < text.size(); ++i)
        if (text[i] == '\n')
            starts.push_back(i + 1);
    return starts;
}

// Random text: lines of lengths from 0 to `maxLine` (a few much longer), tabs, lone breaks.
QByteArray randomText(QRandomGenerator& rng, qsizetype lines, qsizetype maxLine) {
    QByteArray out;
    for (qsizetype l = 0; l < lines; ++l) {
        qsizetype length = qsizetype(rng.bounded(int(maxLine + 1)));
        if (rng.bounded(50) == 0)
            length *= 40;
        for (qsizetype i = 0; i < length; ++i)
            out += rng.bounded(8) == 0 ? '\t' : char('a' + rng.bounded(26));
        const int kind = int(rng.bounded(4));
        out += kind == 0 ? "\n" : kind == 1 ? "\r" : "\r\n";
    }
    if (rng.bounded(2))
        out += "tail";
    return out;
}

void compareWithReference(const TextBuffer& text) {
    const QByteArray& bytes = text.bytes();
    const std::vector<qsizetype> starts = referenceStarts(bytes);
    QCOMPARE(text.lineCount(), qsizetype(starts.size()));
    qsizetype longest = 0;
    for (qsizetype line = 0; line < qsizetype(starts.size()); ++line) {
        const qsizetype start = starts[size_t(line)];
        qsizetype end =
            line + 1 < qsizetype(starts.size()) ? starts[size_t(line + 1)] - 1 : bytes.size();
        if (line + 1 < qsizetype(starts.size()) && end > start && bytes[end - 1] == '\r')
            --end;
        QCOMPARE(text.lineStart(line), start);
        QCOMPARE(text.lineEnd(line), end);
        longest = std::max(longest, end - start);
        // The group's bound covers the line: its characters, eleven more a tab.
        const qsizetype tabs = std::count(bytes.begin() + start, bytes.begin() + end, '\t');
        const qsizetype bound = text.index().groupBound(line / LineIndex::kGroup);
        QVERIFY(bound == LineIndex::kBoundUnknown || bound >= end - start + 11 * tabs);
    }
    QCOMPARE(text.longestLine(), longest);
    QCOMPARE(text.index().groupCount(),
             (qsizetype(starts.size()) + LineIndex::kGroup - 1) / LineIndex::kGroup);
    for (qsizetype pos = 0; pos <= bytes.size(); ++pos) {
        const auto it = std::upper_bound(starts.begin(), starts.end(), pos);
        if (text.lineOf(pos) != qsizetype(it - starts.begin()) - 1)
            QFAIL(qPrintable(QStringLiteral("lineOf(%1)").arg(pos)));
    }
}

} // namespace

class TestTextBuffer : public QObject {
    Q_OBJECT

private slots:
    void index_data();
    void index();
};

void TestTextBuffer::index_data() {
    QTest::addColumn<QByteArray>("raw");
    QRandomGenerator rng(20261221);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("one line without break") << QByteArray(20000, 'a');
    QTest::newRow("line breaks only") << QByteArray(1000, '\n');
    QTest::newRow("one break at the end") << QByteArray("abc\r\n");
    QTest::newRow("short lines") << randomText(rng, 2000, 12);
    QTest::newRow("lines of the export's length") << randomText(rng, 1000, 150);
    QTest::newRow("long lines: groups wider than the scan") << randomText(rng, 300, 2000);
    QByteArray mixed = randomText(rng, 40, 5);
    mixed += QByteArray(100000, 'z') + "\r\n" + randomText(rng, 40, 5);
    QTest::newRow("a very long line between short ones") << mixed;
    QTest::newRow("the real export")
        << testsupport::readBytes(QStringLiteral(VANTORI_EXAMPLES "/GYNECO.TXT"));
}

void TestTextBuffer::index() {
    QFETCH(QByteArray, raw);
    const QByteArray text = testsupport::crLfLineEnds(raw);
    compareWithReference(TextBuffer(text));
    // The load builds its index as it reads; it must be the same.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("t.txt"));
    QVERIFY(testsupport::writeBytes(path, raw));
    const TextBuffer loaded = textload::loadText(path);
    QCOMPARE(loaded.bytes(), text);
    compareWithReference(loaded);
}

QTEST_GUILESS_MAIN(TestTextBuffer)
#include "tst_textbuffer.moc"
