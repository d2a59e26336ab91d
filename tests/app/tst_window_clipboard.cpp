// The clipboard watch on the real window: the empty box takes the clipboard's text and
// searches it, also while a box is open or the window is inactive; a paste of several lines.

#include "searchsample.h"

using namespace searchtest;

// What the clipboard holds when the watch looks: a text, nothing, or data without text.
enum class Clipboard { Text, Empty, NoText };
Q_DECLARE_METATYPE(Clipboard)

class TestWindowClipboard : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void clipboardWatch_data();
    void clipboardWatch();
    void clipboardWatchDuringBox_data();
    void clipboardWatchDuringBox();
    void clipboardWatchInactiveWindow();
    void clipboardWithoutTextFetchedOnce();
    void pasteSeveralLines_data();
    void pasteSeveralLines();
};

void TestWindowClipboard::clipboardWatch_data() {
    QTest::addColumn<bool>("autoClip");
    QTest::addColumn<Clipboard>("content");
    QTest::addColumn<QString>("clipboardText");
    QTest::addColumn<QString>("area");           // the search box before the ticks
    QTest::addColumn<QString>("priorAgreement"); // text selected in the pane before the ticks
    QTest::addColumn<QString>("gesture");      // "effacer": the box erased by hand; "echap": Escape
    QTest::addColumn<QString>("expectedArea"); // empty: the watch must leave everything alone

    const QString code = QStringLiteral("  JKHD001\t\r\nrest");
    QTest::newRow("code entouré de blancs, tabulation et saut de ligne")
        << true << Clipboard::Text << code << QString() << QString() << QString() << "JKHD001";
    QTest::newRow("après une sélection, l'occurrence suivante")
        << true << Clipboard::Text << code << QString() << "Comprend" << QString() << "JKHD001";
    QTest::newRow("Echap: de nouveau la première occurrence")
        << true << Clipboard::Text << code << "JKQE002"
        << "Comprend"
        << "echap"
        << "JKHD001";
    QTest::newRow("zone effacée à la main")
        << true << Clipboard::Text << code << "JKQE002" << QString() << "effacer"
        << "JKHD001";
    QTest::newRow("espace insécable gardé, blancs de bord ôtés")
        << true << Clipboard::Text << QStringLiteral("\t Note\u00A0: l’acte \n") << QString()
        << QString() << QString() << QStringLiteral("Note\u00A0: l’acte");
    QTest::newRow("zone remplie: le presse-papier n'est pas lu")
        << true << Clipboard::Text << code << "JKQE002" << QString() << QString() << QString();
    QTest::newRow("un blanc tapé compte comme du texte")
        << true << Clipboard::Text << code << " " << QString() << QString() << QString();
    QTest::newRow("AutoClip décoché")
        << false << Clipboard::Text << code << QString() << QString() << QString() << QString();
    QTest::newRow("AutoClip décoché, après Echap")
        << false << Clipboard::Text << code << "JKQE002" << QString() << "echap" << QString();
    QTest::newRow("presse-papier vidé") << true << Clipboard::Empty << QString() << QString()
                                        << QString() << QString() << QString();
    QTest::newRow("presse-papier sans texte") << true << Clipboard::NoText << QString() << QString()
                                              << QString() << QString() << QString();
    QTest::newRow("presse-papier de blancs et de sauts de ligne")
        << true << Clipboard::Text << QStringLiteral(" \t\r\n ") << QString() << QString()
        << QString() << QString();
}

// Slightly over 60 lines: the stage (clipboard, box, selection, gesture), the real timer's ticks
// and the checks of one row read best in one place.
void TestWindowClipboard::clipboardWatch() {
    QFETCH(bool, autoClip);
    QFETCH(Clipboard, content);
    QFETCH(QString, clipboardText);
    QFETCH(QString, area);
    QFETCH(QString, priorAgreement);
    QFETCH(QString, gesture);
    QFETCH(QString, expectedArea);

    QClipboard* cb = QGuiApplication::clipboard();
    if (content == Clipboard::Text) {
        cb->setText(clipboardText);
    } else if (content == Clipboard::NoText) {
        auto* data = new QMimeData;
        data->setData(QStringLiteral("application/x-vantori-essai"), QByteArrayLiteral("JKHD001"));
        cb->setMimeData(data);
    }
    QCOMPARE(cb->text(), clipboardText);

    // AutoClip is ticked once the stage is set, so that no tick comes before.
    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;
    w.Edit1->setText(area);
    if (!priorAgreement.isEmpty())
        w.RichEdit1->setSelection(ref.find(priorAgreement, 0, false, true), priorAgreement.size());
    if (gesture == QLatin1String("echap")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(w.Edit1->text(), QString());
    } else if (gesture == QLatin1String("effacer")) {
        QVERIFY(WindowBench::giveFocus(w.Edit1));
        w.Edit1->selectAll();
        QTest::keyClick(w.Edit1, Qt::Key_Backspace);
        QCOMPARE(w.Edit1->text(), QString());
    }
    const QString areaBefore = w.Edit1->text();
    const Sel before = f.selection();
    if (autoClip)
        QTest::mouseClick(w.chk_clip, Qt::LeftButton);
    QCOMPARE(w.chk_clip->isChecked(), autoClip);

    QSignalSpy ticks(w.Timer1, &QTimer::timeout);
    if (!expectedArea.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(w.Edit1->text(), expectedArea, 5000);
        const std::optional<Sel> expectedValue = ref.step(before, expectedArea, false, false, true);
        QVERIFY(expectedValue);
        QTRY_COMPARE(f.selection(), *expectedValue);
        QCOMPARE(QApplication::focusWidget(), f.view());
        QCOMPARE(w.StatusPanel->text(), ref.readout(*expectedValue));
        QCOMPARE(f.platform.beeps, 0);
    } else {
        // Two ticks have run their watch once the spy has seen them.
        QVERIFY(ticks.wait(3000));
        QVERIFY(ticks.wait(3000));
        QCOMPARE(w.Edit1->text(), areaBefore);
        QCOMPARE(f.selection(), before);
        QCOMPARE(f.platform.beeps, 0);
    }
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowClipboard::clipboardWatchDuringBox_data() {
    QTest::addColumn<QString>("clipboardText"); // empty: a clipboard without text

    QTest::newRow("presse-papier sans texte: une seule boîte") << QString();
    QTest::newRow("code au presse-papier: cherché derrière la boîte") << "JKQE002";
}

void TestWindowClipboard::clipboardWatchDuringBox() {
    QFETCH(QString, clipboardText);

    if (!clipboardText.isEmpty())
        QGuiApplication::clipboard()->setText(clipboardText);
    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;

    // The box stays open for two ticks of the watch, which run in its event loop.
    int opened = 0;
    f.platform.whileBoxOpen = [&](const FakePlatform::Call&) {
        if (opened++ > 0)
            return;
        QSignalSpy ticks(w.Timer1, &QTimer::timeout);
        ticks.wait(3000);
        ticks.wait(3000);
    };
    // Enter on the empty box, just as AutoClip is ticked, opens the empty-box notice.
    QVERIFY(WindowBench::giveFocus(w.Edit1));
    QTest::mouseClick(w.chk_clip, Qt::LeftButton);
    QTest::keyClick(w.Edit1, Qt::Key_Return);

    QCOMPARE(f.platform.texts(QStringLiteral("notice")), QStringList{kEmptyBoxNotice});
    QCOMPARE(w.Edit1->text(), clipboardText);
    const std::optional<Sel> expectedValue =
        clipboardText.isEmpty() ? std::nullopt : ref.step({}, clipboardText, false, false, true);
    QCOMPARE(f.selection(), expectedValue.value_or(Sel{}));
    QCOMPARE(f.platform.beeps, 0);
    // Once the box is closed the search box takes the focus.
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
}

void TestWindowClipboard::clipboardWatchInactiveWindow() {
    QGuiApplication::clipboard()->setText(QStringLiteral("JKQE002"));
    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;

    // Another window of the desktop has the focus when the watch searches.
    QLineEdit other;
    other.setText(QStringLiteral("autre programme"));
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    other.setCursorPosition(3);
    w.chk_clip->setChecked(true);

    const std::optional<Sel> expectedValue =
        ref.step({}, QStringLiteral("JKQE002"), false, false, true);
    QVERIFY(expectedValue);
    QTRY_COMPARE_WITH_TIMEOUT(w.Edit1->text(), QStringLiteral("JKQE002"), 5000);
    QTRY_COMPARE(f.selection(), *expectedValue);
    QCOMPARE(w.StatusPanel->text(), ref.readout(*expectedValue));
    QCOMPARE(other.text(), QStringLiteral("autre programme"));
    QCOMPARE(other.cursorPosition(), 3);
    QVERIFY(!other.hasSelectedText());
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowClipboard::pasteSeveralLines_data() {
    QTest::addColumn<QString>("clipboardText");
    QTest::addColumn<QString>("area");
    QTest::addColumn<int>("cursor");
    QTest::addColumn<int>("selection"); // characters selected from the cursor on
    QTest::addColumn<QString>("expectedArea");

    QTest::newRow("CR LF") << "JKHD001\r\nJKQE002" << QString() << 0 << 0 << "JKHD001";
    QTest::newRow("LF seul") << "JKHD001\nJKQE002" << QString() << 0 << 0 << "JKHD001";
    QTest::newRow("CR seul") << "JKHD001\rJKQE002" << QString() << 0 << 0 << "JKHD001";
    QTest::newRow("plusieurs sauts")
        << " JKHD001\t\r\n\r\nJKQE002\nX" << QString() << 0 << 0 << " JKHD001\t";
    QTest::newRow("saut en tête: rien n'est collé") << "\r\nJKHD001"
                                                    << "AB" << 1 << 0 << "AB";
    QTest::newRow("au milieu d'un texte") << "xy\nz"
                                          << "ABCD" << 2 << 0 << "ABxyCD";
    QTest::newRow("à la place d'une sélection") << "xy\r\nz"
                                                << "ABCD" << 1 << 2 << "AxyD";
}

void TestWindowClipboard::pasteSeveralLines() {
    QFETCH(QString, clipboardText);
    QFETCH(QString, area);
    QFETCH(int, cursor);
    QFETCH(int, selection);
    QFETCH(QString, expectedArea);

    QGuiApplication::clipboard()->setText(clipboardText);
    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    TForm1& w = *f.window;
    w.Edit1->setText(area);
    QVERIFY(WindowBench::giveFocus(w.Edit1));
    w.Edit1->setSelection(cursor, selection);
    QTest::keyClick(w.Edit1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.Edit1->text(), expectedArea);
    QVERIFY(f.platform.calls.isEmpty());
}

namespace {

// Clipboard contents that count how often their text is fetched.
class CountedText : public QMimeData {
public:
    explicit CountedText(int* fetches) : m_fetches(fetches) {}

protected:
    QVariant retrieveData(const QString& type, QMetaType metaType) const override {
        if (type == QLatin1String("text/plain"))
            ++*m_fetches;
        return QMimeData::retrieveData(type, metaType);
    }

private:
    int* m_fetches;
};

} // namespace

// A clipboard whose text leaves the search box empty (here a large text whose first line is
// empty) is fetched by one tick, not by every tick after it; Escape or a change of the clipboard
// makes the watch paste and search again.
void TestWindowClipboard::clipboardWithoutTextFetchedOnce() {
    int fetches = 0;
    auto* contents = new CountedText(&fetches);
    contents->setText(QStringLiteral("\r\nJKHD001") + QString(1 << 20, QLatin1Char('x')));
    QGuiApplication::clipboard()->setMimeData(contents);
    fetches = 0;

    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QTest::mouseClick(w.chk_clip, Qt::LeftButton);
    QVERIFY(w.chk_clip->isChecked());
    QSignalSpy ticks(w.Timer1, &QTimer::timeout);
    for (int i = 0; i < 3; ++i)
        QVERIFY(ticks.wait(3000));
    QCOMPARE(fetches, 1);
    QCOMPARE(w.Edit1->text(), QString());
    QVERIFY(f.platform.calls.isEmpty());

    // Escape asks for the clipboard again: one more fetch, then nothing more.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    for (int i = 0; i < 2; ++i)
        QVERIFY(ticks.wait(3000));
    QCOMPARE(fetches, 2);
    QCOMPARE(w.Edit1->text(), QString());

    // A new clipboard text is pasted and searched at the next tick.
    QGuiApplication::clipboard()->setText(QStringLiteral(" JKHD001\r\n"));
    QTRY_COMPARE_WITH_TIMEOUT(w.Edit1->text(), QStringLiteral("JKHD001"), 5000);
    const std::optional<Sel> found =
        Reference(nomenclature()).step(Sel{}, QStringLiteral("JKHD001"), false, false, true);
    QVERIFY(found);
    QTRY_COMPARE(f.selection(), *found);
    QVERIFY(f.platform.calls.isEmpty());
}

VANTORI_WINDOW_TEST_MAIN(TestWindowClipboard)
#include "tst_window_clipboard.moc"
