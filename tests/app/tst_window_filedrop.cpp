// Files dropped on the real window: on the upper pane the old list opens, anywhere else the
// nomenclature, each recognised by its content (a workbook as its export) and its path stored;
// a damaged workbook gives its error box and changes nothing; text dragged into the old list
// is still text; a large workbook is read while the window goes on, the status bar saying how
// far, at start-up too; the last file asked for wins; closing during a read ends it.

#include "paneread.h"
#include "sheets/paneload.h"
#include "windowbench.h"

#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QUrl>

using namespace windowtest;

namespace {

// Drags `data` over `target` and drops it there; whether the drag was taken.
bool dropOn(QWidget* target, const QMimeData& data) {
    const QPointF at(target->width() / 2.0, target->height() / 2.0);
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &drop);
    return drop.isAccepted();
}

// The texts a label had each time it was painted.
class PaintedTexts : public QObject {
public:
    explicit PaintedTexts(QLabel* label) : m_label(label) { label->installEventFilter(this); }
    QStringList texts;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_label && event->type() == QEvent::Paint)
            texts << m_label->text();
        return false;
    }

private:
    QLabel* m_label;
};

QString workbook(const char* name) {
    return QStringLiteral(VANTORI_EXAMPLES "/workbooks/") + QLatin1String(name);
}

// Time enough for the edition's largest workbook under the sanitizers.
constexpr int kReadWaitMs = 60000;

// Whether `text` is the panel's notice of `file` read, with its figure.
bool isNotice(const QString& text, const QString& file) {
    static const QRegularExpression figure(
        QStringLiteral("^Lecture de (.+)… ([0-9]{1,2})\u00A0%$"));
    const QRegularExpressionMatch m = figure.match(text);
    return m.hasMatch() && m.captured(1) == file;
}

// The old list's text as its pane holds it, from the text a load gives.
QString listOf(const QByteArray& loaded) {
    QString lines = cp1252::decode(loaded);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return lines;
}

} // namespace

class TestWindowFileDrop : public QObject {
    Q_OBJECT

private slots:
    void dropOpensWherePut_data() {
        QTest::addColumn<bool>("upper");
        QTest::newRow("on the old list") << true;
        QTest::newRow("on the nomenclature pane") << false;
    }
    void dropOpensWherePut() {
        QFETCH(bool, upper);
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        TForm1& f = bench.build();
        QVERIFY(bench.show());
        const QString before = memoOf(f.Memo1)->rawText();
        const QByteArray nomenclatureBefore = f.RichEdit1->text().bytes();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(workbook("GYNECO.xlsx"))});
        QVERIFY(dropOn(upper ? memoOf(f.Memo1)->viewport() : f.RichEdit1->widget(), data));
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList());
        const QByteArray shown = sheets::loadPaneText(workbook("GYNECO.xlsx")).bytes();
        if (upper) {
            QVERIFY(memoOf(f.Memo1)->rawText() == listOf(shown));
            QVERIFY(f.RichEdit1->text().bytes() == nomenclatureBefore);
        } else {
            QVERIFY(f.RichEdit1->text().bytes() == shown);
            QCOMPARE(memoOf(f.Memo1)->rawText(), before);
        }
        QCOMPARE(bench.read(upper ? QStringLiteral("LISTE") : QStringLiteral("FICHIER"),
                            QStringLiteral("OUVRIR")),
                 QDir::toNativeSeparators(workbook("GYNECO.xlsx")));
    }

    void damagedDropChangesNothing() {
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        TForm1& f = bench.build();
        QVERIFY(bench.show());
        const QByteArray before = f.RichEdit1->text().bytes();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(workbook("bad/encrypted.xls"))});
        QVERIFY(dropOn(f.RichEdit1->widget(), data));
        QCOMPARE(bench.platform.texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("Impossible de lire le classeur \"%1\" : il est "
                                            "protégé par un mot de passe.")
                                 .arg(QDir::toNativeSeparators(workbook("bad/encrypted.xls")))});
        QVERIFY(f.RichEdit1->text().bytes() == before);
        QCOMPARE(bench.read(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR")), QString());
    }

    void largeReadSaysSo_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("upper");
        QTest::addColumn<bool>("announced");
        QTest::newRow("large .xlsx") << QStringLiteral("CCAM.xlsx") << false << true;
        QTest::newRow("large .ods as old list") << QStringLiteral("CCAM.ods") << true << true;
        QTest::newRow("large ZIP of an .xls") << QStringLiteral("CCAM.zip") << false << true;
        QTest::newRow("small .xlsx") << QStringLiteral("GYNECO.xlsx") << false << false;
    }
    // A large workbook is read while the window goes on: the panel says how far the read is,
    // a timer fires and the search box takes keys meanwhile; the text lands as the
    // synchronous read installs it.
    void largeReadSaysSo() {
        QFETCH(QString, file);
        QFETCH(bool, upper);
        QFETCH(bool, announced);
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        TForm1& f = bench.build();
        QVERIFY(bench.show());
        const QString readoutBefore = f.StatusPanel->text();
        const QString listBefore = memoOf(f.Memo1)->rawText();
        const QByteArray paneBefore = f.RichEdit1->text().bytes();
        const PaintedTexts painted(f.StatusPanel);
        PaneRead& read = upper ? f.oldListRead() : f.nomenclatureRead();
        QSignalSpy landed(&read, &PaneRead::landed);
        bool timerFiredDuringRead = false;
        QString foundDuringRead;
        QString readoutDuringRead;
        QTimer::singleShot(0, &f, [&] {
            timerFiredDuringRead = read.isReading();
            // What the window has to paint is painted (the notice) before the search sets the
            // panel to the caret's readout.
            QCoreApplication::processEvents();
            // A search meanwhile is made in the text shown.
            QTest::keyClicks(f.Edit1, QStringLiteral("JKQJ"));
            QTest::keyClick(f.Edit1, Qt::Key_Return);
            foundDuringRead = f.RichEdit1->selectedText();
            readoutDuringRead = f.StatusPanel->text();
        });
        const QString path = workbook(file.toLatin1().constData());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QVERIFY(dropOn(upper ? memoOf(f.Memo1)->viewport() : f.RichEdit1->widget(), data));
        if (announced) {
            // Nothing changed yet: the text comes once read.
            QVERIFY(read.isReading());
            QVERIFY(isNotice(f.StatusPanel->text(), file));
            QVERIFY(f.RichEdit1->text().bytes() == paneBefore);
            QCOMPARE(memoOf(f.Memo1)->rawText(), listBefore);
            QCOMPARE(bench.read(upper ? QStringLiteral("LISTE") : QStringLiteral("FICHIER"),
                                QStringLiteral("OUVRIR")),
                     QString());
            QTRY_VERIFY_WITH_TIMEOUT(landed.count() == 1, kReadWaitMs);
            QVERIFY(timerFiredDuringRead);
            QCOMPARE(f.Edit1->text(), QStringLiteral("JKQJ"));
            QVERIFY2(foundDuringRead.startsWith(QStringLiteral("JKQJ001\tHyst")),
                     qPrintable(foundDuringRead));
        } else {
            QCOMPARE(landed.count(), 0);
        }
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList());
        const QByteArray shown = sheets::loadPaneText(path).bytes();
        if (upper)
            QVERIFY(memoOf(f.Memo1)->rawText() == listOf(shown));
        else
            QVERIFY(f.RichEdit1->text().bytes() == shown);
        QCOMPARE(upper ? f.loadedFiles().oldList : f.loadedFiles().nomenclature, path);
        QCOMPARE(bench.read(upper ? QStringLiteral("LISTE") : QStringLiteral("FICHIER"),
                            QStringLiteral("OUVRIR")),
                 QDir::toNativeSeparators(path));
        bool figures = false;
        for (const QString& text : painted.texts)
            figures = figures || isNotice(text, file);
        QCOMPARE(figures, announced);
        // Once read, the panel no longer says it is reading: the old list's read leaves the
        // caret's readout as the search during the read set it.
        QVERIFY(!f.StatusPanel->text().startsWith(QStringLiteral("Lecture")));
        if (upper)
            QCOMPARE(f.StatusPanel->text(), announced ? readoutDuringRead : readoutBefore);
    }

    // The last file asked for wins, read at once or not: the read under way is cancelled and
    // its result never lands.
    void lastAskedWins_data() {
        QTest::addColumn<bool>("upper");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::newRow("large, then small") << false << "CCAM.xlsx"
                                           << "GYNECO.xlsx";
        QTest::newRow("large, then large") << false << "CCAM.xlsx"
                                           << "CCAM.ods";
        QTest::newRow("old list: large, then large") << true << "CCAM.ods"
                                                     << "CCAM.zip";
    }
    void lastAskedWins() {
        QFETCH(bool, upper);
        QFETCH(QString, first);
        QFETCH(QString, second);
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        TForm1& f = bench.build();
        QVERIFY(bench.show());
        PaneRead& read = upper ? f.oldListRead() : f.nomenclatureRead();
        QSignalSpy landed(&read, &PaneRead::landed);
        const QString firstPath = workbook(first.toLatin1().constData());
        const QString secondPath = workbook(second.toLatin1().constData());
        bench.platform.dialogAnswers = {firstPath, secondPath};
        QAction* open = upper ? f.FileOPEN_old : f.FileOpen;
        open->trigger();
        QVERIFY(read.isReading());
        open->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!read.hasThreads(), kReadWaitMs);
        QCoreApplication::processEvents();
        QCOMPARE(landed.count(), sheets::isSlowToRead(secondPath) ? 1 : 0);
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList());
        const QByteArray shown = sheets::loadPaneText(secondPath).bytes();
        if (upper) {
            QVERIFY(memoOf(f.Memo1)->rawText() == listOf(shown));
            QCOMPARE(f.loadedFiles().oldList, secondPath);
        } else {
            QVERIFY(f.RichEdit1->text().bytes() == shown);
            QCOMPARE(f.loadedFiles().nomenclature, secondPath);
        }
        QCOMPARE(bench.read(upper ? QStringLiteral("LISTE") : QStringLiteral("FICHIER"),
                            QStringLiteral("OUVRIR")),
                 QDir::toNativeSeparators(secondPath));
        QVERIFY(!f.StatusPanel->text().startsWith(QStringLiteral("Lecture")));
    }

    // Closing the window during reads: the settings are stored, the paths stay those last
    // opened, and the threads are ended with the window.
    void closeDuringRead() {
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        TForm1& f = bench.build();
        QVERIFY(bench.show());
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(workbook("CCAM.xlsx"))});
        QVERIFY(dropOn(f.RichEdit1->widget(), data));
        data.setUrls({QUrl::fromLocalFile(workbook("CCAM.ods"))});
        QVERIFY(dropOn(memoOf(f.Memo1)->viewport(), data));
        QVERIFY(f.nomenclatureRead().isReading() && f.oldListRead().isReading());
        QVERIFY(f.close());
        QVERIFY(!f.nomenclatureRead().isReading() && !f.oldListRead().isReading());
        QCOMPARE(bench.read(QStringLiteral("OPTIONS"), QStringLiteral("LIGNE")),
                 QStringLiteral("1"));
        bench.window.reset();
        QCOMPARE(bench.read(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR")), QString());
        QCOMPARE(bench.read(QStringLiteral("LISTE"), QStringLiteral("OUVRIR")), QString());
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList());
    }

    // A large workbook that cannot be read: its message once the read has failed, the pane,
    // the paths and the panel as they were.
    void failedReadChangesNothing() {
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        QByteArray truncated = testsupport::readExample("workbooks/CCAM.xlsx");
        truncated.truncate(truncated.size() * 3 / 4);
        QVERIFY(bench.write(QStringLiteral("CCAM-tronque.xlsx"), truncated));
        const QString path = bench.path(QStringLiteral("CCAM-tronque.xlsx"));
        QVERIFY(sheets::isSlowToRead(path));
        TForm1& f = bench.build();
        QVERIFY(bench.show());
        const QString readoutBefore = f.StatusPanel->text();
        const QByteArray before = f.RichEdit1->text().bytes();
        QSignalSpy landed(&f.nomenclatureRead(), &PaneRead::landed);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(path)});
        QVERIFY(dropOn(f.RichEdit1->widget(), data));
        QTRY_VERIFY_WITH_TIMEOUT(landed.count() == 1, kReadWaitMs);
        QCOMPARE(bench.platform.texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("Impossible de lire le classeur \"%1\" : l'archive "
                                            "ZIP est endommagée ou tronquée.")
                                 .arg(QDir::toNativeSeparators(path))});
        QVERIFY(f.RichEdit1->text().bytes() == before);
        QCOMPARE(f.loadedFiles().nomenclature, QStringLiteral("CCAM.TXT"));
        QCOMPARE(bench.read(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR")), QString());
        QCOMPARE(f.StatusPanel->text(), readoutBefore);
    }

    // Large workbooks remembered in the settings: the window is built and shown at once with
    // the panel saying what is read; the texts land once read, the old list's undo copy with
    // them, the settings' paths unchanged.
    void startupReadsAfterShowing() {
        WindowBench bench;
        const QString nomenclature = workbook("CCAM.xlsx");
        const QString oldList = workbook("CCAM.ods");
        QVERIFY(bench.writeIni({QStringLiteral("[FICHIER]"),
                                QStringLiteral("OUVRIR=") + QDir::toNativeSeparators(nomenclature),
                                QStringLiteral("[LISTE]"),
                                QStringLiteral("OUVRIR=") + QDir::toNativeSeparators(oldList)}));
        TForm1& f = bench.build();
        QVERIFY(f.nomenclatureRead().isReading() && f.oldListRead().isReading());
        QVERIFY(isNotice(f.StatusPanel->text(), QStringLiteral("CCAM.ods")));
        QVERIFY(f.loadedFiles().nomenclature.isEmpty() && f.loadedFiles().oldList.isEmpty());
        QVERIFY(bench.show());
        QTRY_VERIFY_WITH_TIMEOUT(!f.nomenclatureRead().isReading() && !f.oldListRead().isReading(),
                                 kReadWaitMs);
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList());
        QCOMPARE(bench.platform.texts(QStringLiteral("notice")), QStringList());
        QVERIFY(f.RichEdit1->text().bytes() == sheets::loadPaneText(nomenclature).bytes());
        const QString list = listOf(sheets::loadPaneText(oldList).bytes());
        QVERIFY(memoOf(f.Memo1)->rawText() == list);
        QCOMPARE(f.Memo2, listLines(list));
        // The paths as the settings file holds them.
        QCOMPARE(f.loadedFiles().nomenclature, QDir::toNativeSeparators(nomenclature));
        QCOMPARE(f.loadedFiles().oldList, QDir::toNativeSeparators(oldList));
        QVERIFY(!f.StatusPanel->text().startsWith(QStringLiteral("Lecture")));
        QCOMPARE(bench.read(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR")),
                 QDir::toNativeSeparators(nomenclature));
    }

    // A remembered large workbook that cannot be read: the window comes up, the old list is
    // read as always, and the message comes once the read has failed; the settings unchanged.
    void startupFailedRead() {
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        QByteArray truncated = testsupport::readExample("workbooks/CCAM.ods");
        truncated.truncate(truncated.size() * 4 / 5);
        QVERIFY(bench.write(QStringLiteral("CCAM-tronque.ods"), truncated));
        const QString path =
            QDir::toNativeSeparators(bench.path(QStringLiteral("CCAM-tronque.ods")));
        QVERIFY(bench.writeIni({QStringLiteral("[FICHIER]"), QStringLiteral("OUVRIR=") + path}));
        TForm1& f = bench.build();
        QVERIFY(f.nomenclatureRead().isReading());
        QCOMPARE(memoOf(f.Memo1)->rawText(), listOf(WindowBench::shortOldList()));
        QVERIFY(bench.show());
        QTRY_VERIFY_WITH_TIMEOUT(!f.nomenclatureRead().isReading(), kReadWaitMs);
        QCOMPARE(bench.platform.texts(QStringLiteral("error")),
                 QStringList{QStringLiteral("Impossible de lire le classeur \"%1\" : l'archive "
                                            "ZIP est endommagée ou tronquée.")
                                 .arg(path)});
        QVERIFY(f.loadedFiles().nomenclature.isEmpty());
        QCOMPARE(bench.read(QStringLiteral("FICHIER"), QStringLiteral("OUVRIR")), path);
        QVERIFY(!f.StatusPanel->text().startsWith(QStringLiteral("Lecture")));
    }

    void textDragStaysText() {
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        TForm1& f = bench.build();
        QVERIFY(bench.show());
        QMimeData data;
        data.setText(QStringLiteral("ZZZZ999"));
        dropOn(memoOf(f.Memo1)->viewport(), data);
        QVERIFY(memoOf(f.Memo1)->rawText().contains(QStringLiteral("ZZZZ999")));
        QCOMPARE(bench.read(QStringLiteral("LISTE"), QStringLiteral("OUVRIR")), QString());
    }
};

VANTORI_WINDOW_TEST_MAIN(TestWindowFileDrop)
#include "tst_window_filedrop.moc"
