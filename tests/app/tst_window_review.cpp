// The old-list review by double-click and its one-step undo, then the small commands (copy,
// the two option items, Ligne/Mot, stay on top, help, about, download), on the real window.

#include "windowbench.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextLayout>
#include <QToolButton>

using namespace windowtest;

namespace {

// JLQE002 is cited in a note before its own row: its first occurrence is not its row.
QStringList nomenclatureLines() {
    return {
        QStringLiteral("Code\t\tTexte\tActivité\tPhase\tTarif"),
        QStringLiteral("JKHD001\t\tPrélèvement cervicovaginal\t1\t0\t12,46"),
        QStringLiteral("\t\tAvec ou sans colposcopie (JLQE002)"),
        QStringLiteral("JKQE002\t\tHystéroscopie\t1\t0\t69,20"),
        QStringLiteral("JLQE002\t\tColposcopie avec biopsie\t1\t0\t45,00"),
        QStringLiteral("\t\tNote\u00A0: l’acte n’est réalisé qu’après échec"),
        QStringLiteral("JKQE001\t\tHystéroscopie avec curetage\t1\t0\t85,81"),
    };
}
QByteArray nomenclature() {
    return crLfFile(nomenclatureLines());
}

// The old list: a short line, a line far wider than the pane with a second code on a later
// row, an empty line, a code the new text lacks, and the last line; the file ends with a break.
QStringList oldListLines() {
    QString longText = QStringLiteral("JKQE002\t\tHystéroscopie");
    for (int i = 0; i < 12; ++i)
        longText += QStringLiteral(" diagnostique de la cavité utérine");
    longText += QStringLiteral(" voir aussi (JLQE002)");
    for (int i = 0; i < 4; ++i)
        longText += QStringLiteral(" sous contrôle visuel");
    return {
        QStringLiteral("JKHD001\t\tPrélèvement cervicovaginal\t1\t0\t12,46"),
        longText,
        QString(),
        QStringLiteral("JKZZ999\t\tActe supprimé de la nomenclature"),
        QStringLiteral("JKQE001\t\tHystéroscopie avec curetage"),
    };
}
QByteArray oldList() {
    return crLfFile(oldListLines());
}

// The old list's text after an undo from `lines`.
QString restoredText(const QStringList& lines) {
    QString t;
    for (const QString& l : lines)
        t += l + QLatin1Char('\n');
    return t;
}

// Where to double-click to review line `line` on `code` (its start for an empty code).
qsizetype target(const WindowBench& f, int line, const QString& code) {
    const qsizetype start = f.oldListLineStart(line);
    return code.isEmpty() ? start
                          : start + memoOf(f.window->Memo1)->rawText().mid(start).indexOf(code) + 2;
}

QString trimmed(const QString& s) {
    qsizetype a = 0, b = s.size();
    while (a < b && s[a].unicode() <= 32)
        ++a;
    while (b > a && s[b - 1].unicode() <= 32)
        --b;
    return s.mid(a, b - a);
}

} // namespace

class TestWindowReview : public QObject {
    Q_OBJECT

private slots:
    void init() { QGuiApplication::clipboard()->clear(); }

    void review_data();
    void review();
    void undo_data();
    void undo();
    void twoReviewsThenUndo();

    void copyWithoutSelection_data();
    void copyWithoutSelection();
    void copySelection_data();
    void copySelection();
    void matchCaseAndWholeWord_data();
    void matchCaseAndWholeWord();
    void wholeLine_data();
    void wholeLine();
    void stayOnTop();
    void help_data();
    void help();
    void about();
    void download();
};

void TestWindowReview::review_data() {
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("nextRow"); // the code stands on a later row of its wrapped line

    QTest::newRow("code en tête d'une ligne courte") << 0 << "JKHD001" << false;
    QTest::newRow("code en tête d'une ligne repliée") << 1 << "JKQE002" << false;
    QTest::newRow("code sur une rangée suivante d'une ligne repliée") << 1 << "JLQE002" << true;
    QTest::newRow("code absent de la nouvelle nomenclature") << 3 << "JKZZ999" << false;
    QTest::newRow("dernière ligne") << 4 << "JKQE001" << false;
    QTest::newRow("ligne vide au milieu") << 2 << QString() << false;
    QTest::newRow("place après le dernier saut de ligne") << 5 << QString() << false;
}

void TestWindowReview::review() {
    QFETCH(int, line);
    QFETCH(QString, code);
    QFETCH(bool, nextRow);

    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;
    const QStringList lines = oldListLines();
    const QString before = memoOf(w.Memo1)->rawText();
    QCOMPARE(listLines(before), lines);
    const qsizetype start = f.oldListLineStart(line);

    // The long line really is shown over several rows.
    QVERIFY(memoOf(w.Memo1)->document()->findBlockByNumber(1).layout()->lineCount() > 2);
    const qsizetype position = target(f, line, code);
    if (nextRow) {
        QTextCursor c(memoOf(w.Memo1)->document());
        c.setPosition(int(start));
        const int firstRow = memoOf(w.Memo1)->cursorRect(c).top();
        c.setPosition(int(position));
        QVERIFY(memoOf(w.Memo1)->cursorRect(c).top() > firstRow);
    }
    QVERIFY(doubleClickAt(w, position));

    const bool lineExists = line < lines.size();
    QCOMPARE(w.Edit1->text(), code);
    // An empty title would show the program's name in its place: a single blank stands for it.
    QCOMPARE(w.windowTitle(),
             lineExists && !lines[line].isEmpty() ? lines[line] : QStringLiteral(" "));
    QCOMPARE(w.Memo2, lines);
    QString after = before;
    if (lineExists)
        after.remove(start, lines[line].size() + 1);
    QCOMPARE(memoOf(w.Memo1)->rawText(), after);
    QCOMPARE(memoOf(w.Memo1)->textCursor().position(), int(start));

    const Sel caretAfterFirst{1, 0};
    const std::optional<Sel> found =
        code.isEmpty() ? std::nullopt : ref.step(caretAfterFirst, code, false, false, true);
    if (code.isEmpty()) {
        QCOMPARE(f.platform.texts(QStringLiteral("notice")), QStringList{kEmptyBoxNotice});
        QCOMPARE(f.platform.beeps, 0);
        QTRY_COMPARE(QApplication::focusWidget(), w.Edit1);
        QCOMPARE(f.selection(), caretAfterFirst);
    } else if (found) {
        QVERIFY(f.platform.calls.isEmpty());
        QCOMPARE(f.platform.beeps, 0);
        QCOMPARE(f.selection(), *found);
        QCOMPARE(QApplication::focusWidget(), f.view());
        QCOMPARE(w.StatusPanel->text(), ref.readout(*found));
    } else {
        QVERIFY(f.platform.calls.isEmpty());
        QCOMPARE(f.platform.beeps, 1);
        QCOMPARE(f.selection(), caretAfterFirst);
        QCOMPARE(w.StatusPanel->text(), ref.readout(caretAfterFirst));
        QCOMPARE(QApplication::focusWidget(), memoOf(w.Memo1));
    }
}

void TestWindowReview::undo_data() {
    QTest::addColumn<bool>("reviewed");
    // Where the user types, then presses Ctrl+Z; empty: the menu.
    QTest::addColumn<QString>("from");

    QTest::newRow("Ctrl+Z dans l'ancienne liste") << true << "Memo1";
    QTest::newRow("Ctrl+Z dans la zone de recherche") << true << "Edit1";
    QTest::newRow("Ctrl+Z dans le volet de la nomenclature") << true << "RichEdit1";
    QTest::newRow("menu Edition, Annuler") << true << QString();
    QTest::newRow("sans revue, la liste chargée revient") << false << "Memo1";
}

void TestWindowReview::undo() {
    QFETCH(bool, reviewed);
    QFETCH(QString, from);

    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    const QStringList lines = oldListLines();
    if (reviewed)
        QVERIFY(doubleClickAt(w, target(f, 0, QStringLiteral("JKHD001"))));
    QCOMPARE(w.Memo2, lines);

    // Something for the fields' own undo to take back, were it to run.
    QTextCursor end = memoOf(w.Memo1)->textCursor();
    end.movePosition(QTextCursor::End);
    memoOf(w.Memo1)->setTextCursor(end);
    QVERIFY(WindowBench::giveFocus(memoOf(w.Memo1)));
    QTest::keyClicks(memoOf(w.Memo1), QStringLiteral("ajout"));
    QVERIFY(WindowBench::giveFocus(w.Edit1));
    w.Edit1->end(false);
    QTest::keyClicks(w.Edit1, QStringLiteral("xyz"));
    const QString area = w.Edit1->text();
    const QString title = w.windowTitle();
    const Sel selection = f.selection();
    const int notices = f.platform.texts(QStringLiteral("notice")).size();

    if (from.isEmpty()) {
        QVERIFY(f.choose("Edition1", w.Annuler1));
    } else {
        QWidget* origin = w.findChild<QWidget*>(from);
        QVERIFY(origin);
        QVERIFY(WindowBench::giveFocus(origin));
        QTest::keyClick(origin, Qt::Key_Z, Qt::ControlModifier);
    }

    QCOMPARE(memoOf(w.Memo1)->rawText(), restoredText(lines));
    QCOMPARE(w.Memo2, lines);
    QCOMPARE(w.Edit1->text(), area);
    QCOMPARE(w.windowTitle(), title);
    QCOMPARE(f.selection(), selection);
    QCOMPARE(f.platform.texts(QStringLiteral("notice")).size(), notices);
}

void TestWindowReview::twoReviewsThenUndo() {
    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    const QStringList lines = oldListLines();

    QVERIFY(doubleClickAt(w, target(f, 0, QStringLiteral("JKHD001"))));
    QCOMPARE(w.windowTitle(), lines[0]);
    // The second line has moved up to the first place.
    QVERIFY(doubleClickAt(w, target(f, 0, QStringLiteral("JKQE002"))));
    QCOMPARE(w.windowTitle(), lines[1]);
    QCOMPARE(w.Edit1->text(), QStringLiteral("JKQE002"));
    QCOMPARE(listLines(memoOf(w.Memo1)->rawText()), lines.mid(2));

    QVERIFY(WindowBench::giveFocus(memoOf(w.Memo1)));
    QTest::keyClick(memoOf(w.Memo1), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memoOf(w.Memo1)->rawText(), restoredText(lines.mid(1)));
    QCOMPARE(w.windowTitle(), lines[1]);

    // Undoing again puts the same lines back.
    QTest::keyClick(memoOf(w.Memo1), Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(memoOf(w.Memo1)->rawText(), restoredText(lines.mid(1)));
}

void TestWindowReview::copyWithoutSelection_data() {
    QTest::addColumn<QString>("from");
    QTest::addColumn<bool>("menu");

    QTest::newRow("texte sélectionné dans la zone de recherche") << "Edit1" << false;
    QTest::newRow("texte sélectionné dans l'ancienne liste") << "Memo1" << false;
    QTest::newRow("caret dans le volet, rien de sélectionné") << "RichEdit1" << false;
    QTest::newRow("menu Edition, Copier") << "Edit1" << true;
}

void TestWindowReview::copyWithoutSelection() {
    QFETCH(QString, from);
    QFETCH(bool, menu);

    const QString sentinel = QStringLiteral("déjà là");
    QGuiApplication::clipboard()->setText(sentinel);
    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    TForm1& w = *f.window;
    w.Edit1->setText(QStringLiteral("JKHD001"));
    w.Edit1->selectAll();
    memoOf(w.Memo1)->selectAll();
    w.RichEdit1->setSelection(5, 0);

    QWidget* origin = w.findChild<QWidget*>(from);
    QVERIFY(origin);
    QVERIFY(WindowBench::giveFocus(origin));
    if (menu)
        QVERIFY(f.choose("Edition1", w.Copier));
    else
        QTest::keyClick(origin, Qt::Key_C, Qt::ControlModifier);

    QCOMPARE(f.platform.texts(QStringLiteral("notice")), QStringList{kNothingToCopyNotice});
    QVERIFY(f.platform.clipboard.isEmpty());
    QCOMPARE(QGuiApplication::clipboard()->text(), sentinel);
    QCOMPARE(w.Edit1->text(), QStringLiteral("JKHD001"));
    if (origin == w.Edit1)
        QCOMPARE(w.Edit1->selectedText(), QStringLiteral("JKHD001"));
    QCOMPARE(memoOf(w.Memo1)->textCursor().selectedText().size(),
             memoOf(w.Memo1)->rawText().size());
    QCOMPARE(f.selection(), (Sel{5, 0}));
    QTRY_COMPARE(QApplication::focusWidget(), origin);
}

void TestWindowReview::copySelection_data() {
    QTest::addColumn<QString>("start"); // the selection starts at this text's first occurrence
    QTest::addColumn<QString>("end");   // and ends after this text's next one; empty: a search

    QTest::newRow("ligne entière trouvée par la recherche") << "Note" << QString();
    QTest::newRow("de la fin d'une ligne au début de la suivante") << "qu’après"
                                                                   << "JKQE001";
    QTest::newRow("plusieurs lignes") << "Colposcopie avec"
                                      << "Hystéroscopie avec";
}

void TestWindowReview::copySelection() {
    QFETCH(QString, start);
    QFETCH(QString, end);

    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;

    Sel selection;
    if (end.isEmpty()) {
        w.Edit1->setText(start);
        QTest::keyClick(w.Edit1, Qt::Key_F, Qt::ControlModifier);
        selection = *ref.step({}, start, false, false, true);
    } else {
        const qsizetype a = ref.find(start, 0, false, true);
        const qsizetype b = ref.find(end, a, false, true) + end.size();
        selection = {a, b - a};
        w.RichEdit1->setSelection(selection.start, selection.length);
        QVERIFY(WindowBench::giveFocus(f.view()));
    }
    QCOMPARE(f.selection(), selection);
    const QString expected = ref.text().mid(selection.start, selection.length);
    QVERIFY(expected.contains(QStringLiteral("\r\n")));

    QTest::keyClick(f.view(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(f.platform.clipboard, QStringList{expected});
    QCOMPARE(QGuiApplication::clipboard()->text(), expected);
    QCOMPARE(f.selection(), selection);
    QCOMPARE(QApplication::focusWidget(), f.view());
    QVERIFY(f.platform.calls.isEmpty());

    // With the watch on and the box emptied, the next tick takes the copy's first line.
    QTest::keyClick(f.view(), Qt::Key_Escape);
    QCOMPARE(w.Edit1->text(), QString());
    QTest::mouseClick(w.chk_clip, Qt::LeftButton);
    QVERIFY(w.chk_clip->isChecked());
    const QString firstLine = trimmed(expected.left(expected.indexOf(QLatin1Char('\r'))));
    QTRY_COMPARE_WITH_TIMEOUT(w.Edit1->text(), firstLine, 5000);
    const std::optional<Sel> found = ref.step({}, firstLine, false, false, true);
    QVERIFY(found);
    QTRY_COMPARE(f.selection(), *found);
    QVERIFY(f.platform.calls.isEmpty());
    QCOMPARE(f.platform.beeps, 0);
}

void TestWindowReview::matchCaseAndWholeWord_data() {
    QTest::addColumn<Qt::Key>("key");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("from"); // where the key is pressed; empty: the menu item

    for (const auto& [key, name] : {std::pair{Qt::Key_K, "Ctrl+K"}, std::pair{Qt::Key_M, "Ctrl+M"}})
        for (bool ticked : {true, false})
            for (const char* from : {"Edit1", "Memo1", "RichEdit1", ""})
                QTest::addRow("%s, case %s, %s", name, ticked ? "cochée" : "décochée",
                              *from ? from : "par le menu")
                    << key << ticked << QString::fromLatin1(from);
}

void TestWindowReview::matchCaseAndWholeWord() {
    QFETCH(Qt::Key, key);
    QFETCH(bool, ticked);
    QFETCH(QString, from);

    const bool matchCaseTicked = key == Qt::Key_K;
    // The other box holds the opposite state, which the command must leave alone.
    WindowBench f(
        nomenclature(), oldList(),
        {matchCaseTicked ? !ticked : ticked, matchCaseTicked ? ticked : !ticked, false, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QCheckBox* aimed = matchCaseTicked ? w.chk_match : w.chk_word;
    QCheckBox* other = matchCaseTicked ? w.chk_word : w.chk_match;
    QCOMPARE(aimed->isChecked(), ticked);
    const bool otherBefore = other->isChecked();
    w.Edit1->setText(QStringLiteral("JKHD001"));
    w.Edit1->setCursorPosition(0);
    const QString list = memoOf(w.Memo1)->rawText();

    if (from.isEmpty()) {
        QVERIFY(f.choose("Edition1", matchCaseTicked ? w.CasseExacte : w.MotExact1));
    } else {
        QWidget* origin = w.findChild<QWidget*>(from);
        QVERIFY(origin);
        QVERIFY(WindowBench::giveFocus(origin));
        QTest::keyClick(origin, key, Qt::ControlModifier);
    }

    // Casse Exacte always ends unticked, Mot Exact always ticked; neither item shows a mark.
    QCOMPARE(aimed->isChecked(), !matchCaseTicked);
    QCOMPARE(other->isChecked(), otherBefore);
    QVERIFY(!w.CasseExacte->isChecked());
    QVERIFY(!w.MotExact1->isChecked());
    // The key never reaches the field (Ctrl+K would cut the search box's text).
    QCOMPARE(w.Edit1->text(), QStringLiteral("JKHD001"));
    QCOMPARE(memoOf(w.Memo1)->rawText(), list);
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowReview::wholeLine_data() {
    QTest::addColumn<bool>("startPoint");
    QTest::addColumn<QString>("gestures"); // c: click on the box, e: Space on it, m: the menu item,
                                           // k: the box set to the other state from code,
                                           // i: the box set from code to the state it shows

    for (bool startPoint : {false, true}) {
        const char* state = startPoint ? "coché" : "décoché";
        QTest::addRow("clic sur la case, %s", state) << startPoint << "c";
        QTest::addRow("Espace sur la case, %s", state) << startPoint << "e";
        QTest::addRow("menu, %s", state) << startPoint << "m";
        QTest::addRow("menu deux fois, %s", state) << startPoint << "mm";
        QTest::addRow("case puis menu puis case, %s", state) << startPoint << "cmc";
        QTest::addRow("réglage par le code, %s", state) << startPoint << "kik";
    }
}

void TestWindowReview::wholeLine() {
    QFETCH(bool, startPoint);
    QFETCH(QString, gestures);

    WindowBench f(nomenclature(), oldList(), {false, false, startPoint, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;
    QVERIFY(w.LigneMot->isCheckable());
    bool expected = startPoint;
    QCOMPARE(w.chk_ligne->isChecked(), expected);
    QCOMPARE(w.LigneMot->isChecked(), expected);

    for (QChar gesture : gestures) {
        switch (gesture.toLatin1()) {
        case 'c':
            QTest::mouseClick(w.chk_ligne, Qt::LeftButton);
            expected = !expected;
            break;
        case 'e':
            QVERIFY(WindowBench::giveFocus(w.chk_ligne));
            QTest::keyClick(w.chk_ligne, Qt::Key_Space);
            expected = !expected;
            break;
        case 'm':
            QVERIFY(f.choose("Edition1", w.LigneMot));
            expected = !expected;
            break;
        case 'k':
            w.chk_ligne->setChecked(!expected);
            expected = !expected;
            break;
        case 'i':
            w.chk_ligne->setChecked(expected);
            break;
        }
        QCOMPARE(w.chk_ligne->isChecked(), expected);
        QCOMPARE(w.LigneMot->isChecked(), expected);
    }

    // The search reads the option as the box shows it.
    w.Edit1->setText(QStringLiteral("JKQE002"));
    QTest::keyClick(w.Edit1, Qt::Key_F, Qt::ControlModifier);
    QCOMPARE(f.selection(), *ref.step({}, QStringLiteral("JKQE002"), false, false, expected));
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowReview::stayOnTop() {
    WindowBench f(nomenclature(), oldList(), {true, false, true, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    QVERIFY(!w.EnAvant->isChecked());
    w.Edit1->setText(QStringLiteral("JKQE002"));
    QVERIFY(doubleClickAt(w, target(f, 0, QStringLiteral("JKHD001"))));

    const QRect bounds = w.frameGeometry();
    const QString title = w.windowTitle();
    const QString area = w.Edit1->text();
    const QString list = memoOf(w.Memo1)->rawText();
    const QStringList snapshot = w.Memo2;
    const QByteArray text = w.RichEdit1->text().bytes();
    const QList<bool> options = {w.chk_word->isChecked(), w.chk_match->isChecked(),
                                 w.chk_ligne->isChecked(), w.chk_clip->isChecked()};

    for (bool onTop : {true, false}) {
        QVERIFY(f.choose("Afficher1", w.EnAvant));
        QCOMPARE(w.EnAvant->isChecked(), onTop);
        QCOMPARE(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QTRY_VERIFY(w.isVisible());
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.frameGeometry(), bounds);
        QCOMPARE(w.windowTitle(), title);
        QCOMPARE(w.Edit1->text(), area);
        QCOMPARE(memoOf(w.Memo1)->rawText(), list);
        QCOMPARE(w.Memo2, snapshot);
        QCOMPARE(w.RichEdit1->text().bytes(), text);
        QCOMPARE((QList<bool>{w.chk_word->isChecked(), w.chk_match->isChecked(),
                              w.chk_ligne->isChecked(), w.chk_clip->isChecked()}),
                 options);
        QCOMPARE(w.LigneMot->isChecked(), options[2]);
    }
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowReview::help_data() {
    QTest::addColumn<QString>("from"); // the focused control; empty: the menu item
    for (const char* name :
         {"Edit1", "chk_word", "chk_match", "chk_ligne", "chk_clip", "RichEdit1", "Memo1"})
        QTest::addRow("F1 depuis %s", name) << QString::fromLatin1(name);
    QTest::newRow("menu Aide") << QString();
}

void TestWindowReview::help() {
    QFETCH(QString, from);

    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    TForm1& w = *f.window;
    const QString list = memoOf(w.Memo1)->rawText();
    if (from.isEmpty()) {
        QVERIFY(f.choose("Aide1", w.Aide));
    } else {
        QWidget* origin = w.findChild<QWidget*>(from);
        QVERIFY(origin);
        QVERIFY(WindowBench::giveFocus(origin));
        QTest::keyClick(origin, Qt::Key_F1);
    }

    QCOMPARE(f.platform.calls.size(), 1);
    const FakePlatform::Call& box = f.platform.calls.front();
    QCOMPARE(box.kind, QStringLiteral("information"));
    QCOMPARE(box.caption, QStringLiteral("Aide Vantori von Pelmiro 2008 v1"));
    const QStringList lines = {
        QStringLiteral("Ce programme permet de retrouver rapidement"),
        QStringLiteral("Une occurence (CODE, LIBELLE, TARIF) "),
        QStringLiteral("Dans l'édition CCAM disponible sur le site AMELI"),
        QStringLiteral("Prendre Version pour Excel XLS"),
        QStringLiteral("Et exporter les données au format TEXTE sépéré par des Tabulations"),
        QStringLiteral("Sous le nom CCAM.TXT"),
        QStringLiteral("Qui doit être placé à côté du programme VANTORI.EXE"),
    };
    const QStringList rows = box.text.split(QLatin1Char('\n'));
    QCOMPARE(rows.size(), 2 * lines.size() - 1);
    for (qsizetype i = 0; i < rows.size(); ++i)
        QCOMPARE(rows[i], i % 2 ? QString() : lines[i / 2]);
    QCOMPARE(memoOf(w.Memo1)->rawText(), list);
}

void TestWindowReview::about() {
    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    QVERIFY(f.choose("Aide1", f.window->Apropos));
    QCOMPARE(f.platform.texts(QStringLiteral("notice")),
             QStringList{QStringLiteral(
                 "Vantori " VANTORI_VERSION "\n\nRecherche rapide d'un code, d'un libellé "
                 "ou d'un tarif dans la CCAM, et revue d'une ancienne liste.")});
    QCOMPARE(f.platform.calls.size(), 1);
}

void TestWindowReview::download() {
    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    QVERIFY(f.choose("Aide1", f.window->Download));
    QCOMPARE(f.platform.urls, QStringList{QStringLiteral(
                                  "http://www.codage.ext.cnamts.fr/f_mediam/fo/ccam/CCAMXLS.zip")});
    QVERIFY(f.platform.calls.isEmpty());
}

VANTORI_WINDOW_TEST_MAIN(TestWindowReview)
#include "tst_window_review.moc"
