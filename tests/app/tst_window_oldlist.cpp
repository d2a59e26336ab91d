// The old list as the user edits it and reviews it on the real window: the line breaks the
// review sees (Shift+Enter, a pasted line separator), one caret once a key has moved the focus
// out of the list, and the title the window system shows for the reviewed line.

#include "windowbench.h"

#include <QImage>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTextBlock>
#include <QTimer>

using namespace windowtest;

namespace {

QByteArray nomenclature() {
    return crLfFile({
        QStringLiteral("Code\t\tTexte\tActivité\tPhase\tTarif"),
        QStringLiteral("JKHD001\t\tPrélèvement cervicovaginal\t1\t0\t12,46"),
        QStringLiteral("JKQE002\t\tHystéroscopie\t1\t0\t69,20"),
        QStringLiteral("JKQE001\t\tHystéroscopie avec curetage\t1\t0\t85,81"),
    });
}

} // namespace

class TestWindowOldList : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void titleKeepsEveryCharacter_data();
    void titleKeepsEveryCharacter();
    void lineBreaksTheReviewSees_data();
    void lineBreaksTheReviewSees();
    void oneCaretAfterEnterInTheList_data();
    void oneCaretAfterEnterInTheList();
};

// The title the window system shows is the reviewed line's whole text, "[*]" (Qt's mark for a
// modified document) included.
void TestWindowOldList::titleKeepsEveryCharacter_data() {
    QTest::addColumn<QString>("rest");
    QTest::newRow("[*] alone") << QStringLiteral("[*]");
    QTest::newRow("[*] between words") << QStringLiteral("Acte [*] supprimé");
    QTest::newRow("[*] twice in a row") << QStringLiteral("[*][*]");
    QTest::newRow("[*] three times in a row") << QStringLiteral("a[*][*][*]b");
    QTest::newRow("[*] inside brackets") << QStringLiteral("[[*]*]");
    QTest::newRow("an unclosed [*") << QStringLiteral("[* et *]");
}

void TestWindowOldList::titleKeepsEveryCharacter() {
    QFETCH(QString, rest);
    const QString line = QStringLiteral("JKHD001\t") + rest;
    WindowBench f(nomenclature(), crLfFile({line, QStringLiteral("JKQE001")}),
                  {false, false, true, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QVERIFY(doubleClickAt(w, 2));
    QCOMPARE(w.Edit1->text(), QStringLiteral("JKHD001"));
    QVERIFY(w.windowHandle());
    QCOMPARE(w.windowHandle()->title(), line);
}

// A line break typed with Shift or pasted as a line separator is a line break for the review:
// only the line double-clicked goes. Shift+Enter also runs the search, as Enter does.
void TestWindowOldList::lineBreaksTheReviewSees_data() {
    QTest::addColumn<QString>("gesture");
    QTest::addColumn<bool>("searches");
    QTest::newRow("Shift+Enter") << "shift+return" << true;
    QTest::newRow("Shift+Enter on the keypad") << "shift+enter" << true;
    QTest::newRow("a pasted line separator") << "paste" << false;
}

void TestWindowOldList::lineBreaksTheReviewSees() {
    QFETCH(QString, gesture);
    QFETCH(bool, searches);
    const QString tail = QStringLiteral(" Prélèvement cervicovaginal");
    WindowBench f(nomenclature(),
                  crLfFile({QStringLiteral("JKHD001") + tail, QStringLiteral("JKQE001")}),
                  {false, false, true, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;
    w.Edit1->setText(QStringLiteral("JKQE002"));
    QVERIFY(WindowBench::giveFocus(memoOf(w.Memo1)));
    QTextCursor c = memoOf(w.Memo1)->textCursor();
    c.setPosition(7); // just after the code
    memoOf(w.Memo1)->setTextCursor(c);

    if (gesture == QLatin1String("paste")) {
        // Select the rest of the line and paste it back with a line separator before it.
        c.setPosition(7 + int(tail.size()), QTextCursor::KeepAnchor);
        memoOf(w.Memo1)->setTextCursor(c);
        QGuiApplication::clipboard()->setText(QChar(QChar::LineSeparator) + tail);
        QTest::keyClick(memoOf(w.Memo1), Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClick(memoOf(w.Memo1),
                        gesture == QLatin1String("shift+return") ? Qt::Key_Return : Qt::Key_Enter,
                        Qt::ShiftModifier);
    }
    const QString expected = QStringLiteral("JKHD001\n") + tail + QStringLiteral("\nJKQE001\n");
    QCOMPARE(memoOf(w.Memo1)->rawText(), expected);
    QVERIFY(!memoOf(w.Memo1)->toPlainText().contains(QChar(QChar::LineSeparator)));
    QCOMPARE(memoOf(w.Memo1)->document()->blockCount(), 4);
    if (searches) {
        const std::optional<Sel> found =
            ref.step(Sel{}, QStringLiteral("JKQE002"), false, false, true);
        QVERIFY(found);
        QCOMPARE(f.selection(), *found);
    } else {
        QCOMPARE(f.selection(), Sel{});
    }

    QVERIFY(doubleClickAt(w, 2));
    QCOMPARE(w.windowTitle(), QStringLiteral("JKHD001"));
    QCOMPARE(memoOf(w.Memo1)->rawText(), tail + QStringLiteral("\nJKQE001\n"));
}

namespace {

// Whether the old list shows a caret: a mark in the column where its caret stands, on a row
// that holds nothing else.
bool caretShown(OldListMemo* memo) {
    const QImage image = memo->viewport()->grab().toImage();
    const QRect caret = memo->cursorRect();
    const QColor background = image.pixelColor(caret.right() + 8, caret.center().y());
    for (int x = qMax(0, caret.left() - 1); x <= caret.right() + 1; ++x)
        for (int y = caret.top(); y <= caret.bottom(); ++y)
            if (image.valid(x, y) && image.pixelColor(x, y) != background)
                return true;
    return false;
}

} // namespace

// After a key in the old list that moves the focus (Enter finding the code), the list draws
// no caret: the only caret is the nomenclature pane's.
void TestWindowOldList::oneCaretAfterEnterInTheList_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::newRow("Enter") << Qt::Key_Return << Qt::KeyboardModifiers();
    QTest::newRow("Enter on the keypad")
        << Qt::Key_Enter << Qt::KeyboardModifiers(Qt::KeypadModifier);
    QTest::newRow("Shift+Enter") << Qt::Key_Return << Qt::KeyboardModifiers(Qt::ShiftModifier);
}

void TestWindowOldList::oneCaretAfterEnterInTheList() {
    QFETCH(Qt::Key, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    WindowBench f(nomenclature(), crLfFile({QStringLiteral("JKHD001")}),
                  {false, false, true, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    w.Edit1->setText(QStringLiteral("JKQE002"));
    QVERIFY(WindowBench::giveFocus(memoOf(w.Memo1)));
    memoOf(w.Memo1)->moveCursor(QTextCursor::End);
    // The list's own caret is seen while it has the focus (it blinks).
    QTRY_VERIFY(caretShown(memoOf(w.Memo1)));

    QTest::keyClick(memoOf(w.Memo1), key, modifiers);
    QCOMPARE(QApplication::focusWidget(), f.view());
    QCOMPARE(memoOf(w.Memo1)->rawText(), QStringLiteral("JKHD001\n\n"));
    QVERIFY(!caretShown(memoOf(w.Memo1)));
    // Nor later, whatever the blink would have done.
    QSignalSpy ticks(w.Timer1, &QTimer::timeout);
    QVERIFY(ticks.wait(3000));
    QVERIFY(!caretShown(memoOf(w.Memo1)));
}

VANTORI_WINDOW_TEST_MAIN(TestWindowOldList)
#include "tst_window_oldlist.moc"
