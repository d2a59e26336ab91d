// How far a workbook's read has gone and its cancel, without a window: the share shown, the
// input each reader counts, the figure moving during a read, reads on several threads at
// once giving what one read gives, and a cancel stopping a read before or during it.

#include "sheets/paneload.h"
#include "sheets/readprogress.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <exception>
#include <set>
#include <thread>

namespace {

QString workbook(const char* name) {
    return QStringLiteral(VANTORI_EXAMPLES "/workbooks/") + QLatin1String(name);
}

// A read on a thread of its own, as the window makes it.
class ThreadRead {
public:
    ThreadRead(const QString& file, sheets::ReadProgress& progress)
        : m_thread([this, file, &progress] {
              try {
                  m_text = sheets::loadPaneText(file, {}, &progress).bytes();
              } catch (const sheets::ReadCancelled&) {
                  m_cancelled = true;
              } catch (...) {
                  m_error = std::current_exception();
              }
              m_done = true;
          }) {}
    ~ThreadRead() { join(); }
    ThreadRead(const ThreadRead&) = delete;
    ThreadRead& operator=(const ThreadRead&) = delete;
    void join() {
        if (m_thread.joinable())
            m_thread.join();
    }
    bool done() const { return m_done; }
    const QByteArray& text() const { return m_text; }
    bool cancelled() const { return m_cancelled; }
    bool failed() const { return bool(m_error); }

private:
    QByteArray m_text;
    bool m_cancelled = false;
    std::exception_ptr m_error;
    std::atomic<bool> m_done{false};
    std::thread m_thread;
};

} // namespace

class TestReadProgress : public QObject {
    Q_OBJECT

private slots:
    void percentRule_data() {
        QTest::addColumn<qint64>("consumed");
        QTest::addColumn<qint64>("total");
        QTest::addColumn<int>("percent");
        QTest::newRow("nothing yet") << qint64(0) << qint64(1000) << 0;
        QTest::newRow("total unknown") << qint64(500) << qint64(0) << 0;
        QTest::newRow("negative counts") << qint64(-5) << qint64(1000) << 0;
        QTest::newRow("a third") << qint64(1) << qint64(3) << 33;
        QTest::newRow("just under a percent") << qint64(9) << qint64(1000) << 0;
        QTest::newRow("two fifths") << qint64(400) << qint64(1000) << 40;
        QTest::newRow("all consumed: the text is still to make")
            << qint64(1000) << qint64(1000) << 99;
        QTest::newRow("more than the input (a part read twice)")
            << qint64(2500) << qint64(1000) << 99;
        QTest::newRow("a terabyte, half read") << (qint64(1) << 39) << (qint64(1) << 40) << 50;
    }
    void percentRule() {
        QFETCH(qint64, consumed);
        QFETCH(qint64, total);
        QFETCH(int, percent);
        QCOMPARE(sheets::percentRead(consumed, total), percent);
    }

    // Which reads are expected to be slow enough to go off the window's thread: a large ZIP,
    // a large compound file, never a text.
    void slowReads_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("slow");
        QVERIFY(m_dir.isValid());
        const auto made = [this](const char* name, const QByteArray& head, qsizetype size) {
            QByteArray bytes = head;
            bytes.resize(size, 'x');
            const QString path = m_dir.filePath(QLatin1String(name));
            QFile file(path);
            if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != size)
                qFatal("cannot write %s", name);
            return path;
        };
        const QByteArray compound("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
        QTest::newRow("small .xlsx") << workbook("GYNECO.xlsx") << false;
        QTest::newRow("edition's .xlsx") << workbook("CCAM.xlsx") << true;
        QTest::newRow("edition's .ods") << workbook("CCAM.ods") << true;
        QTest::newRow("edition's ZIP") << workbook("CCAM.zip") << true;
        QTest::newRow("small .xls") << workbook("GYNECO.xls") << false;
        QTest::newRow("compound file of 3.9 MiB")
            << made("small.xls", compound, (4 << 20) - (100 << 10)) << false;
        QTest::newRow("compound file of 4.1 MiB")
            << made("large.xls", compound, (4 << 20) + (100 << 10)) << true;
        QTest::newRow("ZIP signature, 600 KiB")
            << made("large.zip", "PK\x03\x04", 600 << 10) << true;
        QTest::newRow("text of 5 MiB") << made("large.txt", "Code\tTexte", 5 << 20) << false;
        QTest::newRow("the export, 2.4 MiB")
            << QStringLiteral(VANTORI_EXAMPLES "/CCAM.TXT") << false;
        QTest::newRow("missing file") << m_dir.filePath(QStringLiteral("none.xlsx")) << false;
    }
    void slowReads() {
        QFETCH(QString, file);
        QFETCH(bool, slow);
        QCOMPARE(sheets::isSlowToRead(file), slow);
    }

    // Each reader counts the input it goes through: by the end nearly the whole file, and
    // the text is the one a read without counts gives.
    void readsCountTheirInput_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("atLeast");
        QTest::newRow(".xlsx") << workbook("CCAM.xlsx") << 90;
        QTest::newRow(".ods") << workbook("CCAM.ods") << 90;
        QTest::newRow("ZIP of an .xls") << workbook("CCAM.zip") << 90;
        QTest::newRow(".xls") << workbook("GYNECO.xls") << 80;
        QTest::newRow("archive of several files") << workbook("multi.zip") << 20;
    }
    void readsCountTheirInput() {
        QFETCH(QString, file);
        QFETCH(int, atLeast);
        sheets::ReadProgress progress;
        const QByteArray counted = sheets::loadPaneText(file, {}, &progress).bytes();
        QVERIFY(counted == sheets::loadPaneText(file).bytes());
        QCOMPARE(progress.total(), QFileInfo(file).size());
        QVERIFY2(progress.percent() >= atLeast, QByteArray::number(progress.percent()));
        QVERIFY(progress.percent() <= 99);
    }

    // While a large workbook is read on a thread, its figure moves; two reads at once on two
    // threads give what each gives alone (the readers share no state).
    void figureMovesDuringRead() {
        const QString xlsx = workbook("CCAM.xlsx");
        const QString ods = workbook("CCAM.ods");
        const QByteArray alone = sheets::loadPaneText(xlsx).bytes();
        sheets::ReadProgress progress;
        sheets::ReadProgress other;
        std::set<int> seen;
        {
            ThreadRead read(xlsx, progress);
            ThreadRead second(ods, other);
            while (!read.done())
                seen.insert(progress.percent());
            read.join();
            second.join();
            QVERIFY(!read.failed() && !read.cancelled() && !second.failed());
            QVERIFY(read.text() == alone);
            QVERIFY(second.text() == alone);
        }
        QVERIFY2(seen.size() >= 3, QByteArray::number(qsizetype(seen.size())));
    }

    // A cancelled read stops with ReadCancelled, before it begins or during it; a text file is
    // read at once whatever the cancel.
    void cancelStopsTheRead_data() {
        QTest::addColumn<QString>("file");
        QTest::newRow(".xlsx") << workbook("CCAM.xlsx");
        QTest::newRow(".ods") << workbook("CCAM.ods");
        QTest::newRow("ZIP of an .xls") << workbook("CCAM.zip");
        QTest::newRow(".xls") << workbook("GYNECO.xls");
    }
    void cancelStopsTheRead() {
        QFETCH(QString, file);
        sheets::ReadProgress before;
        before.cancel();
        QVERIFY_THROWS_EXCEPTION(sheets::ReadCancelled, sheets::loadPaneText(file, {}, &before));
        if (!file.endsWith(QLatin1String(".xlsx")))
            return;
        sheets::ReadProgress during;
        ThreadRead read(file, during);
        while (!read.done() && during.percent() < 10) {
        }
        during.cancel();
        read.join();
        QVERIFY(read.cancelled());
        QVERIFY(read.text().isEmpty());
    }

    void textIgnoresTheCancel() {
        sheets::ReadProgress cancelled;
        cancelled.cancel();
        const QString text = QStringLiteral(VANTORI_EXAMPLES "/GYNECO.TXT");
        QVERIFY(sheets::loadPaneText(text, {}, &cancelled).bytes() ==
                sheets::loadPaneText(text).bytes());
    }

private:
    QTemporaryDir m_dir;
};

QTEST_GUILESS_MAIN(TestReadProgress)
#include "tst_readprogress.moc"
