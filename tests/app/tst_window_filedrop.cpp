// Files dropped on the real window: on the upper pane the old list opens, anywhere else the
// nomenclature, each recognised by its content (a workbook as its export) and its path stored;
// a damaged workbook gives its error box and changes nothing; text dragged into the old list
// is still text; while a large workbook is read the status bar says so, painted before the
// read.

#include "sheets/paneload.h"
#include "windowbench.h"

#include <QLabel>
#include <QMimeData>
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
        const QString before = f.Memo1->rawText();
        const QByteArray nomenclatureBefore = f.RichEdit1->text().bytes();
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(workbook("GYNECO.xlsx"))});
        QVERIFY(dropOn(upper ? f.Memo1->viewport() : f.RichEdit1->widget(), data));
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList());
        const QByteArray shown = sheets::loadPaneText(workbook("GYNECO.xlsx")).bytes();
        if (upper) {
            QString lines = cp1252::decode(shown);
            lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            QVERIFY(f.Memo1->rawText() == lines);
            QVERIFY(f.RichEdit1->text().bytes() == nomenclatureBefore);
        } else {
            QVERIFY(f.RichEdit1->text().bytes() == shown);
            QCOMPARE(f.Memo1->rawText(), before);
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
        QTest::newRow("small .xlsx") << QStringLiteral("GYNECO.xlsx") << false << false;
    }
    void largeReadSaysSo() {
        QFETCH(QString, file);
        QFETCH(bool, upper);
        QFETCH(bool, announced);
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        TForm1& f = bench.build();
        QVERIFY(bench.show());
        const QString readoutBefore = f.StatusPanel->text();
        const PaintedTexts painted(f.StatusPanel);
        QMimeData data;
        data.setUrls({QUrl::fromLocalFile(workbook(file.toLatin1().constData()))});
        QVERIFY(dropOn(upper ? f.Memo1->viewport() : f.RichEdit1->widget(), data));
        QCOMPARE(bench.platform.texts(QStringLiteral("error")), QStringList());
        const QString notice = QStringLiteral("Lecture de %1…").arg(file);
        QCOMPARE(painted.texts.contains(notice), announced);
        // Once read, the panel no longer says it is reading.
        QVERIFY(f.StatusPanel->text() != notice);
        if (upper)
            QCOMPARE(f.StatusPanel->text(), readoutBefore);
    }

    void textDragStaysText() {
        WindowBench bench;
        QVERIFY(bench.writeShortFiles());
        TForm1& f = bench.build();
        QVERIFY(bench.show());
        QMimeData data;
        data.setText(QStringLiteral("ZZZZ999"));
        dropOn(f.Memo1->viewport(), data);
        QVERIFY(f.Memo1->rawText().contains(QStringLiteral("ZZZZ999")));
        QCOMPARE(bench.read(QStringLiteral("LISTE"), QStringLiteral("OUVRIR")), QString());
    }
};

VANTORI_WINDOW_TEST_MAIN(TestWindowFileDrop)
#include "tst_window_filedrop.moc"
