// The search options and commands beyond the design's, on the real window: the Sans accents
// box and the Tous les mots item, the step backwards from the search box and from the menu, the
// occurrence counter of the status bar, the marks of the occurrences on screen, and the two
// options through the settings file.

#include "view/nomenclatureview.h"
#include "windowbench.h"

#include <QCheckBox>
#include <QClipboard>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolBar>

using namespace windowtest;

namespace {

QStringList nomenclatureLines() {
    return {
        QStringLiteral("JKQJ001\tHystéroscopie diagnostique\t69,72"),
        QStringLiteral("JKHD001\tColposcopie\t30,00"),
        QStringLiteral("JKQX001\tHystérosonographie\t50,00"),
        QStringLiteral("JKHA001\tBiopsie ou frottis de l'endomètre\t10,00"),
        QStringLiteral("JKQJ002\tHYSTEROSCOPIE opératoire\t99,00"),
        QStringLiteral("JKFA001\tEndomètre : résection\t12,00"),
    };
}

// Where each line starts in the pane's text (CR LF after each).
qsizetype lineStart(int line) {
    qsizetype p = 0;
    const QStringList lines = nomenclatureLines();
    for (int i = 0; i < line; ++i)
        p += lines[i].size() + 2;
    return p;
}

qsizetype columnOf(int line, const QString& text) {
    return lineStart(line) + nomenclatureLines()[line].indexOf(text, 0, Qt::CaseInsensitive);
}

QString counter(TForm1& w) {
    return w.StatusCounter->isVisible() ? w.StatusCounter->text() : QString();
}

NomenclatureView& viewOf(TForm1& w) {
    return *static_cast<NomenclatureView*>(w.RichEdit1->widget());
}

// How many pixels of a cell of the pane carry the marks' background.
int markedPixels(TForm1& w, qsizetype position) {
    NomenclatureView& v = viewOf(w);
    const QImage image = v.viewport()->grab().toImage();
    const QRect cell = v.characterRect(position) & image.rect();
    int n = 0;
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            n += QColor(image.pixel(x, y)) == NomenclatureView::markColor();
    return n;
}

} // namespace

class TestWindowSearchOptions : public QObject {
    Q_OBJECT

private slots:
    void design();
    void optionShortcuts_data();
    void optionShortcuts();
    void shiftEnterStepsBack_data();
    void shiftEnterStepsBack();
    void counterForwardsAndBackwards();
    void counterEmptied_data();
    void counterEmptied();
    void allWordsFromTheMenu();
    void linesCounted_data();
    void linesCounted();
    void counterBetweenEvents();
    void allWordsLeavesBlanksOut_data();
    void allWordsLeavesBlanksOut();
    void allWordsOneStepRule_data();
    void allWordsOneStepRule();
    void firstStepBackThroughALongRun();
    void allWordsOfAParagraph();
    void marksOnScreen();
    void marksFollowTheScroll();
    void optionsInTheSettingsFile();
};

void TestWindowSearchOptions::design() {
    WindowBench f(crLfFile(nomenclatureLines()), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QCOMPARE(w.chk_accents->text(), QStringLiteral("Sans accents"));
    QCOMPARE(w.chk_accents->toolTip(),
             QStringLiteral("Trouver aussi les mots écrits sans accents (e = é è ê ë, oe = œ)"));
    QVERIFY(!w.chk_accents->isChecked());
    QVERIFY(w.chk_accents->x() > w.chk_clip->x());
    QCOMPARE(w.TousLesMots->text(), QStringLiteral("Tous les mots"));
    QVERIFY(w.TousLesMots->isCheckable() && !w.TousLesMots->isChecked());
    // Tous les mots is the sixth box, after Sans accents, whole inside the design's 783 pixels
    // (the tool bar would hide it behind its extension button otherwise).
    QCOMPARE(w.chk_tousmots->text(), QStringLiteral("Tous les mots"));
    QVERIFY(!w.chk_tousmots->isChecked());
    QCOMPARE(w.frameGeometry().width(), 783);
    QVERIFY(w.chk_tousmots->isVisible());
    QVERIFY(w.chk_tousmots->x() > w.chk_accents->geometry().right());
    QVERIFY2(w.chk_tousmots->geometry().right() < w.ToolBar1->contentsRect().right(),
             qPrintable(QStringLiteral("%1 / %2")
                            .arg(w.chk_tousmots->geometry().right())
                            .arg(w.ToolBar1->contentsRect().right())));
    QCOMPARE(w.chk_tousmots->mapTo(w.ToolBar1, QPoint(0, 0)).y(), 2);
    QCOMPARE(w.SansAccents->shortcut(), QKeySequence(QStringLiteral("Ctrl+E")));
    QCOMPARE(w.TousLesMots->shortcut(), QKeySequence(QStringLiteral("Ctrl+T")));
    QCOMPARE(w.OccurrencePrecedente->shortcut(), QKeySequence(QStringLiteral("Shift+Ctrl+F")));
    // The counter's section stands at the right of the readout.
    QVERIFY(!w.StatusCounter->isVisible());
    w.Edit1->setText(QStringLiteral("JKHD001"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QTRY_VERIFY(w.StatusCounter->isVisible());
    QVERIFY(w.StatusCounter->x() > w.StatusPanel->geometry().right());
    QCOMPARE(w.StatusPanel->text(),
             QStringLiteral("Ligne 2 : Colonne 8 : Caractère %1").arg(lineStart(1)));
}

// The two options reached from the keyboard, the menu and their boxes, always in step; Ctrl+E
// is the window's also in the search box (End still goes to the end of the line there).
void TestWindowSearchOptions::optionShortcuts_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("where");
    QTest::newRow("Ctrl+E in the search box") << "chk_accents" << int(Qt::Key_E) << "Edit1";
    QTest::newRow("Ctrl+E in the nomenclature") << "chk_accents" << int(Qt::Key_E) << "RichEdit1";
    QTest::newRow("Ctrl+T in the search box") << "chk_tousmots" << int(Qt::Key_T) << "Edit1";
    QTest::newRow("Ctrl+T in the old list") << "chk_tousmots" << int(Qt::Key_T) << "Memo1";
}

void TestWindowSearchOptions::optionShortcuts() {
    QFETCH(QString, box);
    QFETCH(int, key);
    QFETCH(QString, where);
    WindowBench f(crLfFile(nomenclatureLines()), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    auto* check = w.findChild<QCheckBox*>(box);
    QAction* action = check == w.chk_accents ? w.SansAccents : w.TousLesMots;
    auto* focus = w.findChild<QWidget*>(where);
    QVERIFY(check && focus);
    w.Edit1->setText(QStringLiteral("hystero"));
    w.Edit1->setCursorPosition(2);
    QVERIFY(WindowBench::giveFocus(focus));
    QTest::keyClick(focus, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(check->isChecked());
    QVERIFY(action->isChecked());
    QCOMPARE(w.Edit1->cursorPosition(), 2);
    QCOMPARE(w.Edit1->text(), QStringLiteral("hystero"));
    // The menu item unticks both, the box ticks both again.
    QVERIFY(f.choose("Edition1", action));
    QVERIFY(!check->isChecked() && !action->isChecked());
    QTest::mouseClick(check, Qt::LeftButton);
    QVERIFY(check->isChecked() && action->isChecked());
    QTest::keyClick(focus, Qt::Key(key), Qt::ControlModifier);
    QVERIFY(!check->isChecked() && !action->isChecked());
    QTest::keyClick(w.Edit1, Qt::Key_End);
    QCOMPARE(w.Edit1->cursorPosition(), 7);
}

// Shift+Enter steps back wherever Enter steps forward (the keypad's Enter too); in the old list
// it stays the line break it is, and its Enter searches forwards.
void TestWindowSearchOptions::shiftEnterStepsBack_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("keypad");
    QTest::addColumn<int>("rank");
    QTest::newRow("the search box") << "Edit1" << false << 2;
    QTest::newRow("the search box, keypad") << "Edit1" << true << 2;
    QTest::newRow("the nomenclature, where the steps leave the focus") << "RichEdit1" << false << 2;
    QTest::newRow("the nomenclature, keypad") << "RichEdit1" << true << 2;
    QTest::newRow("Mot Exact") << "chk_word" << false << 2;
    QTest::newRow("Tous les mots, keypad") << "chk_tousmots" << true << 2;
    QTest::newRow("the old list: a line break, and forwards") << "Memo1" << false << 4;
}

void TestWindowSearchOptions::shiftEnterStepsBack() {
    QFETCH(QString, where);
    QFETCH(bool, keypad);
    QFETCH(int, rank);
    QStringList lines;
    for (int i = 0; i < 5; ++i)
        lines << QStringLiteral("JKHD00%1\tColposcopie\t30,00").arg(i);
    WindowBench f(crLfFile(lines), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    w.Edit1->setText(QStringLiteral("colpo"));
    for (int i = 0; i < 3; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(counter(w), QStringLiteral("Occurrence 3 sur 5"));
    auto* focus = w.findChild<QWidget*>(where);
    QVERIFY(focus);
    if (focus != f.view())
        QVERIFY(WindowBench::giveFocus(focus));
    const Qt::KeyboardModifiers shift =
        keypad ? Qt::ShiftModifier | Qt::KeypadModifier : Qt::ShiftModifier;
    QTest::keyClick(focus, keypad ? Qt::Key_Enter : Qt::Key_Return, shift);
    QCOMPARE(counter(w), QStringLiteral("Occurrence %1 sur 5").arg(rank));
    const qsizetype line = rank - 1;
    QCOMPARE(f.selection(), (Sel{line * (lines[0].size() + 2) + 8, 5}));
    QCOMPARE(w.Memo1->rawText().count(QLatin1Char('\n')), focus == w.Memo1 ? 2 : 1);
    QCOMPARE(w.Edit1->text(), QStringLiteral("colpo"));
}

void TestWindowSearchOptions::counterForwardsAndBackwards() {
    WindowBench f(crLfFile(nomenclatureLines()), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QTest::mouseClick(w.chk_accents, Qt::LeftButton);
    QVERIFY(w.chk_accents->isChecked());
    w.Edit1->setText(QStringLiteral("hysteroscopie"));
    const Sel first{columnOf(0, QStringLiteral("Hystéroscopie")), 13};
    const Sel second{columnOf(4, QStringLiteral("HYSTEROSCOPIE")), 13};

    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(f.selection(), first);
    QCOMPARE(counter(w), QStringLiteral("Occurrence 1 sur 2"));
    QTest::keyClick(f.view(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(f.selection(), second);
    QCOMPARE(counter(w), QStringLiteral("Occurrence 2 sur 2"));
    QTest::keyClick(f.view(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(f.platform.beeps, 1);
    QCOMPARE(f.selection(), second);
    QCOMPARE(counter(w), QStringLiteral("Fin du texte (2 occurrences)"));

    // Shift+Enter in the search box steps back; Shift+Ctrl+F anywhere too, down to the beep.
    w.Edit1->setFocus();
    QTest::keyClick(w.Edit1, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(f.selection(), first);
    QCOMPARE(counter(w), QStringLiteral("Occurrence 1 sur 2"));
    QCOMPARE(w.Edit1->text(), QStringLiteral("hysteroscopie"));
    QTest::keyClick(f.view(), Qt::Key_F, Qt::ShiftModifier | Qt::ControlModifier);
    QCOMPARE(f.platform.beeps, 2);
    QCOMPARE(f.selection(), first);
    QCOMPARE(counter(w), QStringLiteral("Début du texte (2 occurrences)"));
    // Elsewhere Shift+Enter is what it was: in the old list it starts the search forwards.
    QTest::keyClick(w.Memo1, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(f.selection(), second);
    // From the menu item.
    QVERIFY(f.choose("Edition1", w.OccurrencePrecedente));
    QCOMPARE(f.selection(), first);

    // Without accents ignored, the bare text is not there.
    QTest::mouseClick(w.chk_accents, Qt::LeftButton);
    QCOMPARE(counter(w), QString());
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(counter(w), QStringLiteral("Occurrence 1 sur 1")); // HYSTEROSCOPIE, case folded
    w.Edit1->setText(QStringLiteral("ZZZZ999"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(counter(w), QStringLiteral("Aucune occurrence"));
}

void TestWindowSearchOptions::counterEmptied_data() {
    QTest::addColumn<int>("how");
    QTest::newRow("Escape") << 0;
    QTest::newRow("a new search text") << 1;
    QTest::newRow("Mot Exact") << 2;
    QTest::newRow("Casse Exacte from the menu") << 3;
    QTest::newRow("Ligne/Mot") << 4;
    QTest::newRow("Tous les mots") << 5;
    QTest::newRow("a file opened") << 6;
}

void TestWindowSearchOptions::counterEmptied() {
    QFETCH(int, how);
    WindowBench f(crLfFile(nomenclatureLines()), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    w.Edit1->setText(QStringLiteral("JK"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(counter(w), QStringLiteral("Occurrence 1 sur 6"));
    QVERIFY(!viewOf(w).visibleMarks().empty());
    switch (how) {
    case 0:
        QTest::keyClick(f.view(), Qt::Key_Escape);
        break;
    case 1:
        QTest::keyClick(w.Edit1, Qt::Key_Q);
        break;
    case 2:
        QTest::mouseClick(w.chk_word, Qt::LeftButton);
        break;
    case 3:
        w.chk_match->setChecked(true);
        QVERIFY(f.choose("Edition1", w.CasseExacte));
        break;
    case 4:
        QTest::mouseClick(w.chk_ligne, Qt::LeftButton);
        break;
    case 5:
        QVERIFY(f.choose("Edition1", w.TousLesMots));
        break;
    case 6:
        f.platform.dialogAnswers = {f.path(QStringLiteral("CCAM.TXT"))};
        QVERIFY(f.choose("Menu1", w.Ouvrir1));
        break;
    }
    QCOMPARE(counter(w), QString());
    QVERIFY(viewOf(w).visibleMarks().empty());
}

void TestWindowSearchOptions::allWordsFromTheMenu() {
    WindowBench f(crLfFile(nomenclatureLines()), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QVERIFY(f.choose("Edition1", w.TousLesMots));
    QVERIFY(w.TousLesMots->isChecked());
    w.Edit1->setText(QStringLiteral("endomètre biopsie"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(f.selection(), (Sel{lineStart(3), lineStart(4) - lineStart(3)}));
    QCOMPARE(counter(w), QStringLiteral("Ligne 1 sur 1"));
    // Each word's occurrences on the lines holding all of them are marked, and only those.
    const NomenclaturePane::Marks marks = viewOf(w).visibleMarks();
    QCOMPARE(marks.size(), size_t(2));
    QTest::keyClick(f.view(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(counter(w), QStringLiteral("Fin du texte (1 ligne)"));
}

// One rule for any number of words: with Tous les mots, one word selects its line as well; and
// whenever lines are selected, the counter counts lines, backwards as forwards.
void TestWindowSearchOptions::linesCounted_data() {
    QTest::addColumn<bool>("allWords");
    QTest::addColumn<bool>("wholeLine");
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("counts");
    QTest::newRow("word by word") << false << false << "endomètre"
                                  << QStringList{"Occurrence 1 sur 3", "Occurrence 2 sur 3",
                                                 "Occurrence 3 sur 3", "Occurrence 2 sur 3"};
    QTest::newRow("Ligne/Mot") << false << true << "endomètre"
                               << QStringList{"Ligne 1 sur 2", "Ligne 2 sur 2",
                                              "Fin du texte (2 lignes)", "Ligne 1 sur 2"};
    QTest::newRow("Tous les mots, one word")
        << true << false << "endomètre"
        << QStringList{"Ligne 1 sur 2", "Ligne 2 sur 2", "Fin du texte (2 lignes)",
                       "Ligne 1 sur 2"};
    QTest::newRow("Tous les mots, two words")
        << true << false << "endomètre biopsie"
        << QStringList{"Ligne 1 sur 1", "Fin du texte (1 ligne)", "Fin du texte (1 ligne)",
                       "Début du texte (1 ligne)"};
}

void TestWindowSearchOptions::linesCounted() {
    QFETCH(bool, allWords);
    QFETCH(bool, wholeLine);
    QFETCH(QString, search);
    QFETCH(QStringList, counts);
    QStringList lines = nomenclatureLines();
    lines[5] = QStringLiteral("JKFA001\tEndomètre : résection de l'endomètre\t12,00");
    WindowBench f(crLfFile(lines), crLfFile({QStringLiteral("JKHD001")}),
                  Options{false, false, wholeLine, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    if (allWords)
        QTest::mouseClick(w.chk_tousmots, Qt::LeftButton);
    QCOMPARE(w.TousLesMots->isChecked(), allWords);
    w.Edit1->setText(search);
    QStringList seen;
    for (int i = 0; i < 3; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        seen << counter(w);
        if (i == 0 && (allWords || wholeLine)) // the line, from its start to the next one's
            QCOMPARE(f.selection(), (Sel{lineStart(3), lineStart(4) - lineStart(3)}));
    }
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    seen << counter(w);
    QCOMPARE(seen, counts);
}

// A count longer than a moment never holds the window: the step is shown at once with what is
// counted so far, and the count comes between the window's events.
void TestWindowSearchOptions::counterBetweenEvents() {
    const QByteArray line = QByteArray(98, 'e') + "\r\n";
    QByteArray text;
    text.reserve(line.size() * 40000);
    for (int i = 0; i < 40000; ++i)
        text += line;
    WindowBench f(text, crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    w.Edit1->setText(QStringLiteral("e"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(f.selection(), (Sel{0, 1}));
    QVERIFY2(counter(w).endsWith(QStringLiteral(" sur …")), qPrintable(counter(w)));
    QTest::keyClick(f.view(), Qt::Key_Return);
    QCOMPARE(f.selection(), (Sel{1, 1}));
    QTRY_COMPARE_WITH_TIMEOUT(counter(w), QStringLiteral("Occurrence 2 sur 3920000"), 60000);
    // A new search text stops the count.
    QTest::keyClick(w.Edit1, Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(counter(w), QStringLiteral("Occurrence 1 sur 3920000"));
    w.Edit1->setText(QStringLiteral("ee"));
    QCOMPARE(counter(w), QString());
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QVERIFY2(counter(w).endsWith(QStringLiteral(" sur …")), qPrintable(counter(w)));
    QTest::keyClick(f.view(), Qt::Key_Escape);
    QTest::qWait(50);
    QCOMPARE(counter(w), QString());
}

// Tous les mots leaves out the blanks around one word as around several: on the sample export
// (edition 78) each finds the 322 lines holding « biopsie », the same first line.
void TestWindowSearchOptions::allWordsLeavesBlanksOut_data() {
    QTest::addColumn<QString>("search");
    QTest::newRow("the word") << "biopsie";
    QTest::newRow("a blank after") << "biopsie ";
    QTest::newRow("blanks, a tab and a no-break space around") << u" \t\u00A0biopsie  "_qs;
    QTest::newRow("the word twice") << "biopsie  biopsie";
}

void TestWindowSearchOptions::allWordsLeavesBlanksOut() {
    QFETCH(QString, search);
    WindowBench f(testsupport::readExample("CCAM.TXT"), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QTest::mouseClick(w.chk_tousmots, Qt::LeftButton);
    w.Edit1->setText(search);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QTRY_COMPARE(counter(w), QStringLiteral("Ligne 1 sur 322"));
    const Sel first = f.selection();
    QTest::keyClick(w.Edit1, Qt::Key_Escape);
    w.Edit1->setText(QStringLiteral("biopsie"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(f.selection(), first);
}

// Under Tous les mots one word steps as several: from a selection inside a line, the next line
// holding the words, never the rest of the line the selection is on.
void TestWindowSearchOptions::allWordsOneStepRule_data() {
    QTest::addColumn<QString>("search");
    QTest::newRow("one word") << "endomètre";
    QTest::newRow("the same word twice") << "endomètre endomètre";
    QTest::newRow("one word, a blank before") << " endomètre";
}

void TestWindowSearchOptions::allWordsOneStepRule() {
    QFETCH(QString, search);
    QStringList lines = nomenclatureLines();
    lines[3] = QStringLiteral("JKHA001\tBiopsie de l'endomètre ou frottis de l'endomètre\t10,00");
    WindowBench f(crLfFile(lines), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QTest::mouseClick(w.chk_tousmots, Qt::LeftButton);
    const auto line = [&lines](int n) {
        qsizetype start = 0;
        for (int i = 0; i < n; ++i)
            start += lines[i].size() + 2;
        return Sel{start, lines[n].size() + 2};
    };
    // The first « endomètre » of line 4 selected by the user.
    w.RichEdit1->setSelection(line(3).start + lines[3].indexOf(QStringLiteral("endomètre")), 9);
    w.Edit1->setText(search);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(f.selection(), line(5));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(f.selection(), line(3));
}

// The first Shift+Enter from the end of one long run of overlapping occurrences, before the
// count has got there: the step is the last of those the steps from the start take (every
// other one), shown at once; the count follows between the window's events.
void TestWindowSearchOptions::firstStepBackThroughALongRun() {
    constexpr qsizetype kSize = 10 * 1024 * 1024;
    WindowBench f(QByteArray(kSize, 'a'), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QTest::mouseClick(w.chk_accents, Qt::LeftButton);
    QVERIFY(w.chk_accents->isChecked());
    w.Edit1->setText(QStringLiteral("aa"));
    QVERIFY(WindowBench::giveFocus(f.view()));
    QTest::keyClick(f.view(), Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(f.selection(), (Sel{kSize, 0}));
    QTest::keyClick(f.view(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(f.selection(), (Sel{kSize - 2, 2}));
    QTRY_COMPARE_WITH_TIMEOUT(counter(w), QStringLiteral("Occurrence %1 sur %1").arg(kSize / 2),
                              60000);
    QTest::keyClick(f.view(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(f.selection(), (Sel{kSize - 4, 2}));
}

// A copied paragraph with Tous les mots and AutoClip: a notice, once, instead of a search that
// would cost a pass over the text per word.
void TestWindowSearchOptions::allWordsOfAParagraph() {
    WindowBench f(crLfFile(nomenclatureLines()), crLfFile({QStringLiteral("JKHD001")}),
                  Options{false, false, false, true});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QTest::mouseClick(w.chk_tousmots, Qt::LeftButton);
    const QString paragraph =
        QStringLiteral("Biopsie ou frottis de l'endomètre par hystéroscopie, sous anesthésie "
                       "générale, avec examen du col");
    QGuiApplication::clipboard()->setText(paragraph);
    QTRY_COMPARE_WITH_TIMEOUT(w.Edit1->text(), paragraph, 5000);
    QTest::qWait(1100); // another tick of the watch: the box is full, nothing more happens
    QCOMPARE(f.platform.texts(QStringLiteral("notice")),
             QStringList{QStringLiteral("Tous les mots : 10 mots au plus (la recherche en compte "
                                        "14)")});
    QCOMPARE(f.selection(), (Sel{0, 0}));
    QCOMPARE(counter(w), QString());
    QCOMPARE(f.platform.beeps, 0);
    QGuiApplication::clipboard()->clear();
}

void TestWindowSearchOptions::marksOnScreen() {
    WindowBench f(crLfFile(nomenclatureLines()), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QVERIFY(viewOf(w).visibleMarks().empty());
    w.Edit1->setText(QStringLiteral("hystéro"));
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    const qsizetype a = columnOf(0, QStringLiteral("Hystéro"));
    const qsizetype b = columnOf(2, QStringLiteral("Hystéro"));
    // HYSTEROSCOPIE has no accent: without Sans accents it is not one.
    QCOMPARE(viewOf(w).visibleMarks(), (NomenclaturePane::Marks{{a, a + 7}, {b, b + 7}}));
    QTRY_VERIFY(markedPixels(w, b + 1) > 10);
    QCOMPARE(markedPixels(w, columnOf(1, QStringLiteral("Colpo"))), 0);

    QTest::mouseClick(w.chk_accents, Qt::LeftButton);
    QCOMPARE(viewOf(w).visibleMarks(), NomenclaturePane::Marks{});
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    const qsizetype c = columnOf(4, QStringLiteral("HYSTERO"));
    QCOMPARE(viewOf(w).visibleMarks(),
             (NomenclaturePane::Marks{{a, a + 7}, {b, b + 7}, {c, c + 7}}));
    QTRY_VERIFY(markedPixels(w, c + 1) > 10);
    QTest::keyClick(f.view(), Qt::Key_Escape);
    QTRY_COMPARE(markedPixels(w, c + 1), 0);
}

// Only the rows on screen are asked for, and again as the pane scrolls.
void TestWindowSearchOptions::marksFollowTheScroll() {
    QStringList lines;
    for (int i = 0; i < 400; ++i)
        lines << QStringLiteral("JK%1\tBiopsie de l'endomètre").arg(i, 4, 10, QLatin1Char('0'));
    WindowBench f(crLfFile(lines), crLfFile({QStringLiteral("JKHD001")}));
    QVERIFY(f.show());
    TForm1& w = *f.window;
    w.Edit1->setText(QStringLiteral("endometre"));
    QTest::mouseClick(w.chk_accents, Qt::LeftButton);
    QTest::keyClick(w.Edit1, Qt::Key_Return);
    QCOMPARE(counter(w), QStringLiteral("Occurrence 1 sur 400"));
    const int rows = viewOf(w).visibleLineCount();
    const auto lineOfMarks = [&] {
        QList<qsizetype> out;
        for (const auto& [start, end] : viewOf(w).visibleMarks())
            out << w.RichEdit1->text().lineOf(start);
        return out;
    };
    QList<qsizetype> shown = lineOfMarks();
    QVERIFY2(shown.size() >= rows && shown.size() <= rows + 3,
             qPrintable(QString::number(shown.size())));
    QCOMPARE(shown.front(), 0);
    viewOf(w).verticalScrollBar()->setValue(viewOf(w).verticalScrollBar()->maximum());
    shown = lineOfMarks();
    // The last row on screen is the empty line after the final line break.
    QVERIFY2(shown.size() >= rows - 1 && shown.size() <= rows + 3,
             qPrintable(QString::number(shown.size())));
    QCOMPARE(shown.back(), 399);
    QTRY_VERIFY(markedPixels(w, w.RichEdit1->text().lineStart(399) + 22) > 10);
    QTest::keyClick(f.view(), Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(counter(w), QStringLiteral("Occurrence 2 sur 400"));
}

void TestWindowSearchOptions::optionsInTheSettingsFile() {
    WindowBench f;
    QVERIFY(f.writeShortFiles());
    QVERIFY(f.writeIni(
        {QStringLiteral("[OPTIONS]"), QStringLiteral("ACCENTS=1"), QStringLiteral("TOUSMOTS=1")}));
    TForm1& w = f.build();
    QVERIFY(f.show());
    QVERIFY(w.chk_accents->isChecked() && w.SansAccents->isChecked());
    QVERIFY(w.TousLesMots->isChecked() && w.chk_tousmots->isChecked());
    // Quitter stores nothing.
    QTest::mouseClick(w.chk_accents, Qt::LeftButton);
    w.QuitterExecute(nullptr);
    QCOMPARE(f.read(QStringLiteral("OPTIONS"), QStringLiteral("ACCENTS")), QStringLiteral("1"));
    // The close stores both, right after AUTOCLIP.
    w.close();
    QCOMPARE(f.read(QStringLiteral("OPTIONS"), QStringLiteral("ACCENTS")), QStringLiteral("0"));
    QCOMPARE(f.read(QStringLiteral("OPTIONS"), QStringLiteral("TOUSMOTS")), QStringLiteral("1"));

    // Into a settings file without them: right after AUTOCLIP, ACCENTS then TOUSMOTS.
    WindowBench fresh;
    QVERIFY(fresh.writeShortFiles());
    TForm1& second = fresh.build();
    QVERIFY(fresh.show());
    second.close();
    const QString ini = QString::fromLatin1(testsupport::readBytes(fresh.ini));
    const qsizetype clip = ini.indexOf(QStringLiteral("AUTOCLIP="));
    QVERIFY(clip >= 0);
    QVERIFY(ini.indexOf(QStringLiteral("ACCENTS=0"), clip) > clip);
    QVERIFY(ini.indexOf(QStringLiteral("TOUSMOTS=0"), clip) >
            ini.indexOf(QStringLiteral("ACCENTS=")));
}

VANTORI_WINDOW_TEST_MAIN(TestWindowSearchOptions)
#include "tst_window_searchoptions.moc"
