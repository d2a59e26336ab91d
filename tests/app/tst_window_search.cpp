// The lookup in the real window: the ways of starting the search, its options, stepping from
// one occurrence to the next, Escape, the caret readout, the clipboard watch on the real
// clipboard and timer, and one pass over the real CCAM with every code of the real old list.

#include "searchsample.h"

using namespace searchtest;

// Tests build their own WindowBench, so the selection, the beep count and the recorded platform
// calls start afresh for each data row. Expected positions mostly come from Reference, built from
// the same bytes as the window, and not from numbers written here.
class TestWindowSearch : public QObject {
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and again before each data row. The system
    // clipboard outlives the windows, so a text left there could otherwise reach the next one.
    void init() { QGuiApplication::clipboard()->clear(); }

    void readoutAfterLoad();
    void triggers_data();
    void triggers();
    void options_data();
    void options();
    void stepByStep_data();
    void stepByStep();
    void escape_data();
    void escape();
    void readoutFromKeyboard();
    void realNomenclature();
};

void TestWindowSearch::readoutAfterLoad() {
    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    // Compared first because a position in Reference means the same place in the pane only while
    // both hold the same bytes.
    QCOMPARE(f.window->RichEdit1->text().bytes(), Reference(nomenclature()).bytes());
    QCOMPARE(f.selection(), Sel{});
    // Lines and columns count from 1, characters from 0: the caret at position 0 reads 1, 1 and 0.
    QCOMPARE(f.window->StatusPanel->text(), QStringLiteral("Ligne 1 : Colonne 1 : Caractère 0"));
}

// Eight gestures times three texts give 24 rows; the three texts lead to the three outcomes
// checked at the end of triggers().
void TestWindowSearch::triggers_data() {
    QTest::addColumn<Trigger>("trigger");
    QTest::addColumn<QString>("text");

    const struct {
        Trigger d;
        const char* name;
    } triggerRows[] = {
        {Trigger::EnterInBox, "Entrée dans la zone de recherche"},
        {Trigger::EnterInList, "Entrée dans l'ancienne liste"},
        {Trigger::EnterInCheckBox, "Entrée sur la case AutoClip"},
        {Trigger::CtrlFInBox, "Ctrl+F dans la zone de recherche"},
        {Trigger::CtrlFInList, "Ctrl+F dans l'ancienne liste"},
        {Trigger::CtrlFInPane, "Ctrl+F dans le volet de la nomenclature"},
        {Trigger::Button, "bouton de recherche"},
        {Trigger::Menu, "menu Edition, Chercher"},
    };
    for (const auto& d : triggerRows) {
        QTest::addRow("%s, texte trouvé", d.name) << d.d << QStringLiteral("JKHD001");
        QTest::addRow("%s, texte absent", d.name) << d.d << QStringLiteral("ZZZZ999");
        QTest::addRow("%s, zone vide", d.name) << d.d << QString();
    }
}

// Kept whole on purpose (about 80 lines): the eight ways of starting a search run the same steps
// and checks; the switch that picks the gesture is most of its length.
void TestWindowSearch::triggers() {
    QFETCH(Trigger, trigger);
    QFETCH(QString, text);

    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;

    // A selection to start from: the search goes on after it, and stays when nothing is found.
    const qsizetype code = ref.find(QStringLiteral("Code"), 0, false, true);
    w.RichEdit1->setSelection(code, 4);
    const Sel before = f.selection();
    // This selection is both the starting point given to ref.step() and the state expected back
    // when the search does not move, so it has to be exact before going on.
    QCOMPARE(before, (Sel{code, 4}));
    const QString readBefore = w.StatusPanel->text();
    QCOMPARE(readBefore, ref.readout(before));

    w.Edit1->setText(text);
    // The widget that gets the focus and the key. The button and the menu keep the search box
    // here, since their gesture is not a key press.
    QWidget* origin = w.Edit1;
    if (trigger == Trigger::EnterInList || trigger == Trigger::CtrlFInList)
        origin = memoOf(w.Memo1);
    else if (trigger == Trigger::CtrlFInPane)
        origin = f.view();
    else if (trigger == Trigger::EnterInCheckBox)
        origin = w.chk_clip;
    QVERIFY(WindowBench::giveFocus(origin));
    // textCursor() returns a copy, so the moved caret must be handed back with setTextCursor().
    // Position 3 fixes where a typed line break will land.
    QTextCursor listCaret = memoOf(w.Memo1)->textCursor();
    listCaret.setPosition(3);
    memoOf(w.Memo1)->setTextCursor(listCaret);
    const QString listBefore = memoOf(w.Memo1)->rawText();

    switch (trigger) {
    case Trigger::EnterInBox:
    case Trigger::EnterInList:
    case Trigger::EnterInCheckBox:
        QTest::keyClick(origin, Qt::Key_Return);
        break;
    case Trigger::CtrlFInBox:
    case Trigger::CtrlFInList:
    case Trigger::CtrlFInPane:
        QTest::keyClick(origin, Qt::Key_F, Qt::ControlModifier);
        break;
    case Trigger::Button:
        QTest::mouseClick(w.btnChercher, Qt::LeftButton);
        break;
    case Trigger::Menu:
        QVERIFY(f.choose("Edition1", w.Chercher));
        break;
    }

    // An empty optional stands for both an empty box and an absent text, which is why the checks
    // below test text.isEmpty() first.
    const std::optional<Sel> expectedValue =
        text.isEmpty() ? std::nullopt : ref.step(before, text, false, false, false);
    if (text.isEmpty()) {
        QCOMPARE(f.platform.texts(QStringLiteral("notice")), QStringList{kEmptyBoxNotice});
        QCOMPARE(f.platform.beeps, 0);
        // Retried while events run, as the focus may come back to the box only after the notice is
        // done with.
        QTRY_COMPARE(QApplication::focusWidget(), w.Edit1);
        QCOMPARE(f.selection(), before);
    } else if (expectedValue) {
        QVERIFY(f.platform.calls.isEmpty());
        QCOMPARE(f.platform.beeps, 0);
        // A hit moves the focus to the pane whatever the gesture; stepByStep() relies on this to
        // go on with Enter from there.
        QCOMPARE(QApplication::focusWidget(), f.view());
        QCOMPARE(f.selection(), *expectedValue);
        QCOMPARE(w.StatusPanel->text(), ref.readout(*expectedValue));
    } else {
        QVERIFY(f.platform.calls.isEmpty());
        QCOMPARE(f.platform.beeps, 1);
        // For the button and the menu, origin is the search box, so this also checks that neither
        // of them keeps the focus.
        QCOMPARE(QApplication::focusWidget(), origin);
        QCOMPARE(f.selection(), before);
        QCOMPARE(w.StatusPanel->text(), readBefore);
    }
    QCOMPARE(w.Edit1->text(), text);

    // Enter typed in the old list also starts a new line there, at its caret.
    QString expectedList = listBefore;
    // Holds for the three outcomes alike: the line break goes in even when the search box is empty
    // or the text is absent. Ctrl+F in the list must leave its text as it was.
    if (trigger == Trigger::EnterInList)
        expectedList.insert(3, QLatin1Char('\n'));
    QCOMPARE(memoOf(w.Memo1)->rawText(), expectedList);
}

// The row names tell the intent in words; no row carries an expected position. options() asks
// Reference for it, so a change to the sample text can turn a hit into a miss without failing
// here.
void TestWindowSearch::options_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("word");
    QTest::addColumn<bool>("matchCaseTicked");
    QTest::addColumn<bool>("line");
    QTest::addColumn<bool>("finalBreak");

    QTest::newRow("colpo sans option trouve Colposcopie")
        << "colpo" << false << false << false << true;
    QTest::newRow("colpo en casse exacte passe Colposcopie")
        << "colpo" << false << true << false << true;
    QTest::newRow("Colpo en casse exacte trouve Colposcopie")
        << "Colpo" << false << true << false << true;
    QTest::newRow("colpo en mot exact passe colposcopie")
        << "colpo" << true << false << false << true;
    QTest::newRow("colpo en mot et casse exacts") << "colpo" << true << true << false << true;
    QTest::newRow("Colpo en mot et casse exacts est absent")
        << "Colpo" << true << true << false << true;
    QTest::newRow("colposcopie en mot exact") << "colposcopie" << true << false << false << true;
    QTest::newRow("colpo en ligne entière") << "colpo" << false << false << true << true;
    QTest::newRow("code de la dernière ligne en ligne entière")
        << "JKQE001" << false << false << true << true;
    QTest::newRow("tarif en fin de texte") << "85,81" << false << false << false << true;
    QTest::newRow("un blanc est cherché tel quel") << " " << false << false << false << true;
    // Qt Test reads these narrow literals as UTF-8. The curly apostrophe, U+2019, is not in
    // Latin-1, so a conversion through Latin-1 on the way to the search would lose it.
    QTest::newRow("espace insécable et apostrophe courbe")
        << "Note\u00A0: l’acte" << false << true << false << true;
    // With no final break, the selected line ends at the end of the text and has no CR LF to take
    // in.
    QTest::newRow("code de la dernière ligne, texte sans saut final, ligne entière")
        << "JKQE001" << false << false << true << false;
    // The match ends exactly where the text does, so a search bound one too short would miss it.
    QTest::newRow("occurrence au tout dernier caractère du texte")
        << "85,81" << false << false << false << false;
}

void TestWindowSearch::options() {
    QFETCH(QString, text);
    QFETCH(bool, word);
    QFETCH(bool, matchCaseTicked);
    QFETCH(bool, line);
    QFETCH(bool, finalBreak);

    // The options are in the order word, case, line, AutoClip. AutoClip stays off so that the
    // clipboard cannot change the search text during the test.
    WindowBench f(nomenclature(finalBreak), oldList(), {word, matchCaseTicked, line, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature(finalBreak));
    QCOMPARE(f.window->RichEdit1->text().bytes(), ref.bytes());
    TForm1& w = *f.window;
    // Checked before the search, so that an option not applied shows up as such and not as a wrong
    // selection.
    QCOMPARE(w.chk_word->isChecked(), word);
    QCOMPARE(w.chk_match->isChecked(), matchCaseTicked);
    QCOMPARE(w.chk_ligne->isChecked(), line);

    QVERIFY(WindowBench::giveFocus(w.Edit1));
    w.Edit1->setText(text);
    QTest::keyClick(w.Edit1, Qt::Key_F, Qt::ControlModifier);

    // The default Sel is a caret at 0 with nothing selected, so the expected hit is the first one
    // in the text.
    const std::optional<Sel> expectedValue = ref.step({}, text, word, matchCaseTicked, line);
    if (expectedValue) {
        QCOMPARE(f.platform.beeps, 0);
        QCOMPARE(f.selection(), *expectedValue);
        QCOMPARE(QApplication::focusWidget(), f.view());
        QCOMPARE(w.StatusPanel->text(), ref.readout(*expectedValue));
    } else {
        QCOMPARE(f.platform.beeps, 1);
        QCOMPARE(f.selection(), Sel{});
        QCOMPARE(QApplication::focusWidget(), w.Edit1);
    }
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowSearch::stepByStep_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("line");

    QTest::newRow("code cité plusieurs fois, mot seul") << "JKHD001" << false;
    QTest::newRow("code cité plusieurs fois, ligne entière") << "JKHD001" << true;
    // The search goes on after the current selection: in a run of four a's at 0 to 3, the steps
    // select 0 and 2, and the occurrence at 1 is passed over.
    QTest::newRow("occurrences chevauchantes") << "aa" << false;
    // Here a step selects the line with its break, so the next one starts on the following line
    // and several occurrences on one line make a single step.
    QTest::newRow("occurrences chevauchantes, ligne entière") << "aa" << true;
    // The loop of stepByStep() does not run at all for this row; only its beeping part does, with
    // the caret at 0 and the focus still in the search box.
    QTest::newRow("texte sans occurrence") << "ZZZZ999" << true;
}

void TestWindowSearch::stepByStep() {
    QFETCH(QString, text);
    QFETCH(bool, line);

    WindowBench f(nomenclature(), oldList(), {false, false, line, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;

    QVERIFY(WindowBench::giveFocus(w.Edit1));
    // Typed key by key, where the other tests set the text directly.
    QTest::keyClicks(w.Edit1, text);
    QCOMPARE(w.Edit1->text(), text);

    // Enter from wherever the focus went: each press reaches the next occurrence.
    Sel current;
    // The expected step is worked out from the previous expected one, not from the window, so an
    // error in the window cannot carry over into the expectation. The loop ends when Reference
    // finds nothing more.
    while (const std::optional<Sel> next = ref.step(current, text, false, false, line)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.selection(), *next);
        QCOMPARE(w.StatusPanel->text(), ref.readout(*next));
        QCOMPARE(QApplication::focusWidget(), f.view());
        QCOMPARE(f.platform.beeps, 0);
        current = *next;
    }
    // After the last one every further search only beeps.
    const QString reading = w.StatusPanel->text();
    // The pane if something was found, the search box otherwise; a failed search must leave it
    // there.
    QWidget* const focus = QApplication::focusWidget();
    // The second press shows that a failed search changes nothing for the next: it neither wraps
    // round to the start nor stays silent. The beep count is cumulative, hence 1 then 2.
    for (int probe = 1; probe <= 2; ++probe) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.platform.beeps, probe);
        QCOMPARE(f.selection(), current);
        QCOMPARE(w.StatusPanel->text(), reading);
        QCOMPARE(QApplication::focusWidget(), focus);
    }
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowSearch::escape_data() {
    // An object name, looked up with findChild() in escape().
    QTest::addColumn<QString>("from");
    QTest::addColumn<QString>("text"); // searched first, to leave the pane scrolled away
    QTest::addColumn<bool>("line");

    QTest::newRow("fond du texte, depuis le volet") << "RichEdit1"
                                                    << "JKQE001" << true;
    QTest::newRow("fond du texte, depuis la zone de recherche") << "Edit1"
                                                                << "JKQE001" << true;
    QTest::newRow("fond du texte, depuis l'ancienne liste") << "Memo1"
                                                            << "JKQE001" << true;
    QTest::newRow("fond du texte, depuis une case à cocher") << "chk_word"
                                                             << "JKQE001" << true;
    // This row covers the horizontal scroll; those above go down to the last line.
    QTest::newRow("bout d'une longue ligne, depuis le volet") << "RichEdit1"
                                                              << "JKHA077" << false;
}

void TestWindowSearch::escape() {
    QFETCH(QString, from);
    QFETCH(QString, text);
    QFETCH(bool, line);

    WindowBench f(nomenclature(), oldList(), {false, false, line, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;

    w.Edit1->setText(text);
    QTest::keyClick(w.Edit1, Qt::Key_F, Qt::ControlModifier);
    // Without a hit and a scrolled pane, the checks after Escape would hold even if Escape did
    // nothing.
    QVERIFY(f.selection().start > 0);
    QTRY_VERIFY(f.scrollOffset(Qt::Vertical) > 0 || f.scrollOffset(Qt::Horizontal) > 0);

    QWidget* origin = w.findChild<QWidget*>(from);
    // findChild() gives null for an unknown name; the test stops here before the pointer is used.
    QVERIFY(origin);
    QVERIFY(WindowBench::giveFocus(origin));
    QTest::keyClick(origin, Qt::Key_Escape);

    QCOMPARE(w.Edit1->text(), QString());
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    QCOMPARE(f.selection(), Sel{});
    QCOMPARE(w.StatusPanel->text(), QStringLiteral("Ligne 1 : Colonne 1 : Caractère 0"));
    QTRY_COMPARE(f.scrollOffset(Qt::Vertical), 0);
    QTRY_COMPARE(f.scrollOffset(Qt::Horizontal), 0);
    QVERIFY(f.platform.calls.isEmpty());
    QCOMPARE(f.platform.beeps, 0);
}

void TestWindowSearch::readoutFromKeyboard() {
    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;
    // Vertical moves start from a line's start: where Down lands from elsewhere depends on
    // the font.
    const qsizetype line2 = ref.line(0).length;
    const qsizetype line2End = line2 + ref.line(line2).length - 2;
    // On an empty or very short second line, End and Home could meet and the Shift+Right steps
    // could cross the break.
    QVERIFY(line2End - line2 > 8);

    QVERIFY(WindowBench::giveFocus(f.view()));
    // Rows depend on their order: each key starts from the position the row before it left.
    // Shift+Right keeps the start and lengthens the selection, and the Home after it drops the
    // selection.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        Sel expectedValue;
    } step[] = {
        {Qt::Key_Right, {}, {1, 0}},
        {Qt::Key_Right, {}, {2, 0}},
        {Qt::Key_Home, {}, {0, 0}},
        {Qt::Key_Down, {}, {line2, 0}},
        {Qt::Key_End, {}, {line2End, 0}},
        {Qt::Key_Home, {}, {line2, 0}},
        {Qt::Key_Right, Qt::ShiftModifier, {line2, 1}},
        {Qt::Key_Right, Qt::ShiftModifier, {line2, 2}},
        {Qt::Key_Home, {}, {line2, 0}},
        {Qt::Key_Up, {}, {0, 0}},
    };
    for (const auto& p : step) {
        QTest::keyClick(f.view(), p.key, p.modifiers);
        QCOMPARE(f.selection(), p.expectedValue);
        QCOMPARE(w.StatusPanel->text(), ref.readout(p.expectedValue));
    }
}

void TestWindowSearch::realNomenclature() {
    // A file that cannot be opened gives an empty array, which the QVERIFY lines below turn into a
    // failure. VANTORI_EXAMPLES has to be a string literal, since it is joined to "/" at compile
    // time.
    const auto read = [](const char* name) {
        QFile file(QStringLiteral(VANTORI_EXAMPLES "/") + QLatin1String(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    const QByteArray ccam = read("CCAM.TXT");
    const QByteArray gyneco = read("GYNECO.TXT");
    QVERIFY(!ccam.isEmpty());
    QVERIFY(!gyneco.isEmpty());

    // The act codes of the old list, in file order.
    QList<QByteArray> codes;
    // Four capitals and three digits make the seven bytes kept by left(7); the tab that must
    // follow rules out longer words.
    const QRegularExpression act(QStringLiteral("^[A-Z]{4}[0-9]{3}\t"));
    // Splitting at LF leaves a CR at the end of the lines, which does not matter as the pattern is
    // anchored at their start.
    for (const QByteArray& line : crLfLineEnds(gyneco).split('\n'))
        if (act.match(QString::fromLatin1(line)).hasMatch())
            codes << line.left(7);
    // With no codes the loop below would pass without testing anything.
    QVERIFY(!codes.isEmpty());

    // Exact case, parts of words allowed: the expectation is then a plain byte scan.
    WindowBench f(ccam, gyneco, {false, true, true, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    const QByteArray text = crLfLineEnds(ccam);
    QCOMPARE(w.RichEdit1->text().bytes(), text);

    // The window is kept for the whole list and its beep count is not reset, so the expected count
    // adds up too.
    int beeps = 0;
    for (const QByteArray& code : std::as_const(codes)) {
        // Sent to whichever widget has the focus, the pane after a hit or the search box after a
        // miss. It brings the caret back to 0, which makes a scan from the start of the text the
        // right expectation.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(f.selection(), Sel{});
        w.Edit1->setText(QString::fromLatin1(code));
        QTest::keyClick(w.Edit1, Qt::Key_F, Qt::ControlModifier);

        const qsizetype p = text.indexOf(code);
        // A code of the old list may be gone from this CCAM; the search then has to beep and leave
        // the caret at 0.
        if (p < 0) {
            ++beeps;
            QVERIFY2(f.selection() == Sel{}, code.constData());
        } else {
            // On the first line lastIndexOf() gives -1, and adding 1 makes it 0. In "AB\r\nCD\r\n"
            // with the hit at 4, the LF before it is at 3, so start is 4; the next CR LF is at 6,
            // so end is 8 and the selection is 4 long.
            const qsizetype start = text.lastIndexOf('\n', p) + 1;
            const qsizetype lineBreak = text.indexOf("\r\n", p + code.size());
            // A last line without a break runs to the end of the text.
            const qsizetype end = lineBreak < 0 ? text.size() : lineBreak + 2;
            QVERIFY2(f.selection() == (Sel{start, end - start}), code.constData());
        }
        // Checked after hits as well, where the count must not have moved; the message names the
        // code that failed.
        QVERIFY2(f.platform.beeps == beeps, code.constData());
    }
    QVERIFY(f.platform.calls.isEmpty());
}

// The moc file is included after it because the Q_OBJECT class is defined in this source and not
// in a header.
VANTORI_WINDOW_TEST_MAIN(TestWindowSearch)
#include "tst_window_search.moc"
