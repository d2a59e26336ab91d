// The lookup in the real window: the ways of starting the search, its options, stepping from
// one occurrence to the next, Escape, the caret readout, the clipboard watch on the real
// clipboard and timer, and one pass over the real CCAM with every code of the real old list.

#include "windowbench.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

using namespace windowtest;

namespace {

const QString kVide = QStringLiteral("Entrer un texte avant de lancer la recherche");

// A small nomenclature: acts, notes that cite codes (twice on one line), the case and word
// variants of "colpo", a line far wider than the pane with a code at its end, and enough
// filler for the end of the text to lie out of view.
QStringList nomenclatureLines() {
    QStringList l = {
        QStringLiteral("CNAM - CCAM version 78 applicable au 01/02/2025\t\t\t"),
        QStringLiteral("Code\t\tTexte\tActivité\tPhase\tTarif"),
        QStringLiteral("JKHD001\t\tPrélèvement cervicovaginal\t1\t0\t12,46"),
        QStringLiteral("JLQE002\t\tColposcopie avec biopsie\t1\t0\t45,00"),
        QStringLiteral("\t\tComprend : colposcopie et test à l’acide acétique (JKHD001, JKHD001)"),
        QStringLiteral("JLQE003\t\tExamen dit colpo simple\t1\t0\t12,46"),
        QStringLiteral("JKQE002\t\tHystéroscopie\t1\t0\t69,20"),
        QStringLiteral("\t\tCode aaaa de remplissage"),
        QStringLiteral("\t\tCumul") + QStringLiteral(" avec un acte de remplissage").repeated(20) +
            QStringLiteral(" (JKHA077)"),
    };
    for (int i = 0; i < 150; ++i)
        l << QStringLiteral("\t\tLigne de remplissage %1\t\t\t").arg(i);
    l << QStringLiteral("\t\tNote\u00A0: l’acte JKHD001 n’est pas cumulable");
    l << QStringLiteral("JKQE001\t\tHystéroscopie avec curetage\t1\t0\t85,81");
    return l;
}

// The file ends with a line break unless `sautFinal` is false.
QByteArray nomenclature(bool sautFinal = true) {
    QByteArray octets = crLfFile(nomenclatureLines());
    if (!sautFinal)
        octets.chop(2);
    return octets;
}

QByteArray oldList() {
    return crLfFile({QStringLiteral("JKHD001\t\tPrélèvement cervicovaginal"),
                     QStringLiteral("JKQE002\t\tHystéroscopie")});
}

enum class Declencheur {
    EntreeZone,
    EntreeListe,
    EntreeCase,
    CtrlFZone,
    CtrlFListe,
    CtrlFVolet,
    Bouton,
    Menu
};

} // namespace

Q_DECLARE_METATYPE(Declencheur)

class TestWindowSearch : public QObject {
    Q_OBJECT

private slots:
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
    void clipboardWatch_data();
    void clipboardWatch();
    void clipboardWatchDuringBox_data();
    void clipboardWatchDuringBox();
    void clipboardWatchInactiveWindow();
    void pasteSeveralLines_data();
    void pasteSeveralLines();
    void readoutFromKeyboard();
    void realNomenclature();
};

void TestWindowSearch::readoutAfterLoad() {
    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    QCOMPARE(f.window->RichEdit1->text().bytes(), Reference(nomenclature()).bytes());
    QCOMPARE(f.selection(), Sel{});
    QCOMPARE(f.window->StatusPanel->text(), QStringLiteral("Ligne 1 : Colonne 1 : Caractère 0"));
}

void TestWindowSearch::triggers_data() {
    QTest::addColumn<Declencheur>("declencheur");
    QTest::addColumn<QString>("texte");

    const struct {
        Declencheur d;
        const char* nom;
    } declencheurs[] = {
        {Declencheur::EntreeZone, "Entrée dans la zone de recherche"},
        {Declencheur::EntreeListe, "Entrée dans l'ancienne liste"},
        {Declencheur::EntreeCase, "Entrée sur la case AutoClip"},
        {Declencheur::CtrlFZone, "Ctrl+F dans la zone de recherche"},
        {Declencheur::CtrlFListe, "Ctrl+F dans l'ancienne liste"},
        {Declencheur::CtrlFVolet, "Ctrl+F dans le volet de la nomenclature"},
        {Declencheur::Bouton, "bouton de recherche"},
        {Declencheur::Menu, "menu Edition, Chercher"},
    };
    for (const auto& d : declencheurs) {
        QTest::addRow("%s, texte trouvé", d.nom) << d.d << QStringLiteral("JKHD001");
        QTest::addRow("%s, texte absent", d.nom) << d.d << QStringLiteral("ZZZZ999");
        QTest::addRow("%s, zone vide", d.nom) << d.d << QString();
    }
}

void TestWindowSearch::triggers() {
    QFETCH(Declencheur, declencheur);
    QFETCH(QString, texte);

    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;

    // A selection to start from: the search goes on after it, and stays when nothing is found.
    const qsizetype code = ref.find(QStringLiteral("Code"), 0, false, true);
    w.RichEdit1->setSelection(code, 4);
    const Sel avant = f.selection();
    QCOMPARE(avant, (Sel{code, 4}));
    const QString lectureAvant = w.StatusPanel->text();
    QCOMPARE(lectureAvant, ref.readout(avant));

    w.Edit1->setText(texte);
    QWidget* origine = w.Edit1;
    if (declencheur == Declencheur::EntreeListe || declencheur == Declencheur::CtrlFListe)
        origine = w.Memo1;
    else if (declencheur == Declencheur::CtrlFVolet)
        origine = f.view();
    else if (declencheur == Declencheur::EntreeCase)
        origine = w.chk_clip;
    QVERIFY(WindowBench::giveFocus(origine));
    QTextCursor caretListe = w.Memo1->textCursor();
    caretListe.setPosition(3);
    w.Memo1->setTextCursor(caretListe);
    const QString listeAvant = w.Memo1->rawText();

    switch (declencheur) {
    case Declencheur::EntreeZone:
    case Declencheur::EntreeListe:
    case Declencheur::EntreeCase:
        QTest::keyClick(origine, Qt::Key_Return);
        break;
    case Declencheur::CtrlFZone:
    case Declencheur::CtrlFListe:
    case Declencheur::CtrlFVolet:
        QTest::keyClick(origine, Qt::Key_F, Qt::ControlModifier);
        break;
    case Declencheur::Bouton:
        QTest::mouseClick(w.btnChercher, Qt::LeftButton);
        break;
    case Declencheur::Menu:
        QVERIFY(f.choose("Edition1", w.Chercher));
        break;
    }

    const std::optional<Sel> attendue =
        texte.isEmpty() ? std::nullopt : ref.step(avant, texte, false, false, false);
    if (texte.isEmpty()) {
        QCOMPARE(f.platform.texts(QStringLiteral("notice")), QStringList{kVide});
        QCOMPARE(f.platform.beeps, 0);
        QTRY_COMPARE(QApplication::focusWidget(), w.Edit1);
        QCOMPARE(f.selection(), avant);
    } else if (attendue) {
        QVERIFY(f.platform.calls.isEmpty());
        QCOMPARE(f.platform.beeps, 0);
        QCOMPARE(QApplication::focusWidget(), f.view());
        QCOMPARE(f.selection(), *attendue);
        QCOMPARE(w.StatusPanel->text(), ref.readout(*attendue));
    } else {
        QVERIFY(f.platform.calls.isEmpty());
        QCOMPARE(f.platform.beeps, 1);
        QCOMPARE(QApplication::focusWidget(), origine);
        QCOMPARE(f.selection(), avant);
        QCOMPARE(w.StatusPanel->text(), lectureAvant);
    }
    QCOMPARE(w.Edit1->text(), texte);

    // Enter typed in the old list also starts a new line there, at its caret.
    QString listeAttendue = listeAvant;
    if (declencheur == Declencheur::EntreeListe)
        listeAttendue.insert(3, QLatin1Char('\n'));
    QCOMPARE(w.Memo1->rawText(), listeAttendue);
}

void TestWindowSearch::options_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("mot");
    QTest::addColumn<bool>("casse");
    QTest::addColumn<bool>("ligne");
    QTest::addColumn<bool>("sautFinal");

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
    QTest::newRow("espace insécable et apostrophe courbe")
        << "Note\u00A0: l’acte" << false << true << false << true;
    QTest::newRow("code de la dernière ligne, texte sans saut final, ligne entière")
        << "JKQE001" << false << false << true << false;
    QTest::newRow("occurrence au tout dernier caractère du texte")
        << "85,81" << false << false << false << false;
}

void TestWindowSearch::options() {
    QFETCH(QString, texte);
    QFETCH(bool, mot);
    QFETCH(bool, casse);
    QFETCH(bool, ligne);
    QFETCH(bool, sautFinal);

    WindowBench f(nomenclature(sautFinal), oldList(), {mot, casse, ligne, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature(sautFinal));
    QCOMPARE(f.window->RichEdit1->text().bytes(), ref.bytes());
    TForm1& w = *f.window;
    QCOMPARE(w.chk_word->isChecked(), mot);
    QCOMPARE(w.chk_match->isChecked(), casse);
    QCOMPARE(w.chk_ligne->isChecked(), ligne);

    QVERIFY(WindowBench::giveFocus(w.Edit1));
    w.Edit1->setText(texte);
    QTest::keyClick(w.Edit1, Qt::Key_F, Qt::ControlModifier);

    const std::optional<Sel> attendue = ref.step({}, texte, mot, casse, ligne);
    if (attendue) {
        QCOMPARE(f.platform.beeps, 0);
        QCOMPARE(f.selection(), *attendue);
        QCOMPARE(QApplication::focusWidget(), f.view());
        QCOMPARE(w.StatusPanel->text(), ref.readout(*attendue));
    } else {
        QCOMPARE(f.platform.beeps, 1);
        QCOMPARE(f.selection(), Sel{});
        QCOMPARE(QApplication::focusWidget(), w.Edit1);
    }
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowSearch::stepByStep_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("ligne");

    QTest::newRow("code cité plusieurs fois, mot seul") << "JKHD001" << false;
    QTest::newRow("code cité plusieurs fois, ligne entière") << "JKHD001" << true;
    QTest::newRow("occurrences chevauchantes") << "aa" << false;
    QTest::newRow("occurrences chevauchantes, ligne entière") << "aa" << true;
    QTest::newRow("texte sans occurrence") << "ZZZZ999" << true;
}

void TestWindowSearch::stepByStep() {
    QFETCH(QString, texte);
    QFETCH(bool, ligne);

    WindowBench f(nomenclature(), oldList(), {false, false, ligne, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;

    QVERIFY(WindowBench::giveFocus(w.Edit1));
    QTest::keyClicks(w.Edit1, texte);
    QCOMPARE(w.Edit1->text(), texte);

    // Enter from wherever the focus went: each press reaches the next occurrence.
    Sel actuelle;
    while (const std::optional<Sel> suivante = ref.step(actuelle, texte, false, false, ligne)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.selection(), *suivante);
        QCOMPARE(w.StatusPanel->text(), ref.readout(*suivante));
        QCOMPARE(QApplication::focusWidget(), f.view());
        QCOMPARE(f.platform.beeps, 0);
        actuelle = *suivante;
    }
    // After the last one every further search only beeps.
    const QString lecture = w.StatusPanel->text();
    QWidget* const focus = QApplication::focusWidget();
    for (int essai = 1; essai <= 2; ++essai) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f.platform.beeps, essai);
        QCOMPARE(f.selection(), actuelle);
        QCOMPARE(w.StatusPanel->text(), lecture);
        QCOMPARE(QApplication::focusWidget(), focus);
    }
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowSearch::escape_data() {
    QTest::addColumn<QString>("depuis");
    QTest::addColumn<QString>("texte"); // searched first, to leave the pane scrolled away
    QTest::addColumn<bool>("ligne");

    QTest::newRow("fond du texte, depuis le volet") << "RichEdit1"
                                                    << "JKQE001" << true;
    QTest::newRow("fond du texte, depuis la zone de recherche") << "Edit1"
                                                                << "JKQE001" << true;
    QTest::newRow("fond du texte, depuis l'ancienne liste") << "Memo1"
                                                            << "JKQE001" << true;
    QTest::newRow("fond du texte, depuis une case à cocher") << "chk_word"
                                                             << "JKQE001" << true;
    QTest::newRow("bout d'une longue ligne, depuis le volet") << "RichEdit1"
                                                              << "JKHA077" << false;
}

void TestWindowSearch::escape() {
    QFETCH(QString, depuis);
    QFETCH(QString, texte);
    QFETCH(bool, ligne);

    WindowBench f(nomenclature(), oldList(), {false, false, ligne, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;

    w.Edit1->setText(texte);
    QTest::keyClick(w.Edit1, Qt::Key_F, Qt::ControlModifier);
    QVERIFY(f.selection().start > 0);
    QTRY_VERIFY(f.scrollOffset(Qt::Vertical) > 0 || f.scrollOffset(Qt::Horizontal) > 0);

    QWidget* origine = w.findChild<QWidget*>(depuis);
    QVERIFY(origine);
    QVERIFY(WindowBench::giveFocus(origine));
    QTest::keyClick(origine, Qt::Key_Escape);

    QCOMPARE(w.Edit1->text(), QString());
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
    QCOMPARE(f.selection(), Sel{});
    QCOMPARE(w.StatusPanel->text(), QStringLiteral("Ligne 1 : Colonne 1 : Caractère 0"));
    QTRY_COMPARE(f.scrollOffset(Qt::Vertical), 0);
    QTRY_COMPARE(f.scrollOffset(Qt::Horizontal), 0);
    QVERIFY(f.platform.calls.isEmpty());
    QCOMPARE(f.platform.beeps, 0);
}

enum class PressePapier { Texte, Vide, SansTexte };
Q_DECLARE_METATYPE(PressePapier)

void TestWindowSearch::clipboardWatch_data() {
    QTest::addColumn<bool>("autoClip");
    QTest::addColumn<PressePapier>("contenu");
    QTest::addColumn<QString>("pressePapier");
    QTest::addColumn<QString>("zone");         // the search box before the ticks
    QTest::addColumn<QString>("prealable");    // text selected in the pane before the ticks
    QTest::addColumn<QString>("geste");        // "effacer": the box erased by hand; "echap": Escape
    QTest::addColumn<QString>("zoneAttendue"); // empty: the watch must leave everything alone

    const QString code = QStringLiteral("  JKHD001\t\r\nrest");
    QTest::newRow("code entouré de blancs, tabulation et saut de ligne")
        << true << PressePapier::Texte << code << QString() << QString() << QString() << "JKHD001";
    QTest::newRow("après une sélection, l'occurrence suivante")
        << true << PressePapier::Texte << code << QString() << "Comprend" << QString() << "JKHD001";
    QTest::newRow("Echap: de nouveau la première occurrence")
        << true << PressePapier::Texte << code << "JKQE002"
        << "Comprend"
        << "echap"
        << "JKHD001";
    QTest::newRow("zone effacée à la main")
        << true << PressePapier::Texte << code << "JKQE002" << QString() << "effacer"
        << "JKHD001";
    QTest::newRow("espace insécable gardé, blancs de bord ôtés")
        << true << PressePapier::Texte << QStringLiteral("\t Note\u00A0: l’acte \n") << QString()
        << QString() << QString() << QStringLiteral("Note\u00A0: l’acte");
    QTest::newRow("zone remplie: le presse-papier n'est pas lu")
        << true << PressePapier::Texte << code << "JKQE002" << QString() << QString() << QString();
    QTest::newRow("un blanc tapé compte comme du texte")
        << true << PressePapier::Texte << code << " " << QString() << QString() << QString();
    QTest::newRow("AutoClip décoché")
        << false << PressePapier::Texte << code << QString() << QString() << QString() << QString();
    QTest::newRow("AutoClip décoché, après Echap")
        << false << PressePapier::Texte << code << "JKQE002" << QString() << "echap" << QString();
    QTest::newRow("presse-papier vidé") << true << PressePapier::Vide << QString() << QString()
                                        << QString() << QString() << QString();
    QTest::newRow("presse-papier sans texte") << true << PressePapier::SansTexte << QString()
                                              << QString() << QString() << QString() << QString();
    QTest::newRow("presse-papier de blancs et de sauts de ligne")
        << true << PressePapier::Texte << QStringLiteral(" \t\r\n ") << QString() << QString()
        << QString() << QString();
}

void TestWindowSearch::clipboardWatch() {
    QFETCH(bool, autoClip);
    QFETCH(PressePapier, contenu);
    QFETCH(QString, pressePapier);
    QFETCH(QString, zone);
    QFETCH(QString, prealable);
    QFETCH(QString, geste);
    QFETCH(QString, zoneAttendue);

    QClipboard* cb = QGuiApplication::clipboard();
    if (contenu == PressePapier::Texte) {
        cb->setText(pressePapier);
    } else if (contenu == PressePapier::SansTexte) {
        auto* donnees = new QMimeData;
        donnees->setData(QStringLiteral("application/x-vantori-essai"),
                         QByteArrayLiteral("JKHD001"));
        cb->setMimeData(donnees);
    }
    QCOMPARE(cb->text(), pressePapier);

    // AutoClip is ticked once the stage is set, so that no tick comes before.
    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;
    w.Edit1->setText(zone);
    if (!prealable.isEmpty())
        w.RichEdit1->setSelection(ref.find(prealable, 0, false, true), prealable.size());
    if (geste == QLatin1String("echap")) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(w.Edit1->text(), QString());
    } else if (geste == QLatin1String("effacer")) {
        QVERIFY(WindowBench::giveFocus(w.Edit1));
        w.Edit1->selectAll();
        QTest::keyClick(w.Edit1, Qt::Key_Backspace);
        QCOMPARE(w.Edit1->text(), QString());
    }
    const QString zoneAvant = w.Edit1->text();
    const Sel avant = f.selection();
    if (autoClip)
        QTest::mouseClick(w.chk_clip, Qt::LeftButton);
    QCOMPARE(w.chk_clip->isChecked(), autoClip);

    QSignalSpy ticks(w.Timer1, &QTimer::timeout);
    if (!zoneAttendue.isEmpty()) {
        QTRY_COMPARE_WITH_TIMEOUT(w.Edit1->text(), zoneAttendue, 5000);
        const std::optional<Sel> attendue = ref.step(avant, zoneAttendue, false, false, true);
        QVERIFY(attendue);
        QTRY_COMPARE(f.selection(), *attendue);
        QCOMPARE(QApplication::focusWidget(), f.view());
        QCOMPARE(w.StatusPanel->text(), ref.readout(*attendue));
        QCOMPARE(f.platform.beeps, 0);
    } else {
        // Two ticks have run their watch once the spy has seen them.
        QVERIFY(ticks.wait(3000));
        QVERIFY(ticks.wait(3000));
        QCOMPARE(w.Edit1->text(), zoneAvant);
        QCOMPARE(f.selection(), avant);
        QCOMPARE(f.platform.beeps, 0);
    }
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowSearch::clipboardWatchDuringBox_data() {
    QTest::addColumn<QString>("pressePapier"); // empty: a clipboard without text

    QTest::newRow("presse-papier sans texte: une seule boîte") << QString();
    QTest::newRow("code au presse-papier: cherché derrière la boîte") << "JKQE002";
}

void TestWindowSearch::clipboardWatchDuringBox() {
    QFETCH(QString, pressePapier);

    if (!pressePapier.isEmpty())
        QGuiApplication::clipboard()->setText(pressePapier);
    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;

    // The box stays open for two ticks of the watch, which run in its event loop.
    int ouvertes = 0;
    f.platform.whileBoxOpen = [&](const FakePlatform::Call&) {
        if (ouvertes++ > 0)
            return;
        QSignalSpy ticks(w.Timer1, &QTimer::timeout);
        ticks.wait(3000);
        ticks.wait(3000);
    };
    // Enter on the empty box, just as AutoClip is ticked, opens the empty-box notice.
    QVERIFY(WindowBench::giveFocus(w.Edit1));
    QTest::mouseClick(w.chk_clip, Qt::LeftButton);
    QTest::keyClick(w.Edit1, Qt::Key_Return);

    QCOMPARE(f.platform.texts(QStringLiteral("notice")), QStringList{kVide});
    QCOMPARE(w.Edit1->text(), pressePapier);
    const std::optional<Sel> attendue =
        pressePapier.isEmpty() ? std::nullopt : ref.step({}, pressePapier, false, false, true);
    QCOMPARE(f.selection(), attendue.value_or(Sel{}));
    QCOMPARE(f.platform.beeps, 0);
    // Once the box is closed the search box takes the focus.
    QCOMPARE(QApplication::focusWidget(), w.Edit1);
}

void TestWindowSearch::clipboardWatchInactiveWindow() {
    QGuiApplication::clipboard()->setText(QStringLiteral("JKQE002"));
    WindowBench f(nomenclature(), oldList(), {false, false, true, false});
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;

    // Another window of the desktop has the focus when the watch searches.
    QLineEdit autre;
    autre.setText(QStringLiteral("autre programme"));
    autre.show();
    autre.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&autre));
    autre.setCursorPosition(3);
    w.chk_clip->setChecked(true);

    const std::optional<Sel> attendue = ref.step({}, QStringLiteral("JKQE002"), false, false, true);
    QVERIFY(attendue);
    QTRY_COMPARE_WITH_TIMEOUT(w.Edit1->text(), QStringLiteral("JKQE002"), 5000);
    QTRY_COMPARE(f.selection(), *attendue);
    QCOMPARE(w.StatusPanel->text(), ref.readout(*attendue));
    QCOMPARE(autre.text(), QStringLiteral("autre programme"));
    QCOMPARE(autre.cursorPosition(), 3);
    QVERIFY(!autre.hasSelectedText());
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowSearch::pasteSeveralLines_data() {
    QTest::addColumn<QString>("pressePapier");
    QTest::addColumn<QString>("zone");
    QTest::addColumn<int>("curseur");
    QTest::addColumn<int>("selection"); // characters selected from the cursor on
    QTest::addColumn<QString>("zoneAttendue");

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

void TestWindowSearch::pasteSeveralLines() {
    QFETCH(QString, pressePapier);
    QFETCH(QString, zone);
    QFETCH(int, curseur);
    QFETCH(int, selection);
    QFETCH(QString, zoneAttendue);

    QGuiApplication::clipboard()->setText(pressePapier);
    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    TForm1& w = *f.window;
    w.Edit1->setText(zone);
    QVERIFY(WindowBench::giveFocus(w.Edit1));
    w.Edit1->setSelection(curseur, selection);
    QTest::keyClick(w.Edit1, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(w.Edit1->text(), zoneAttendue);
    QVERIFY(f.platform.calls.isEmpty());
}

void TestWindowSearch::readoutFromKeyboard() {
    WindowBench f(nomenclature(), oldList());
    QVERIFY(f.show());
    const Reference ref(nomenclature());
    TForm1& w = *f.window;
    // Vertical moves start from a line's start: where Down lands from elsewhere depends on
    // the font.
    const qsizetype ligne2 = ref.line(0).length;
    const qsizetype finLigne2 = ligne2 + ref.line(ligne2).length - 2;
    QVERIFY(finLigne2 - ligne2 > 8);

    QVERIFY(WindowBench::giveFocus(f.view()));
    const struct {
        Qt::Key touche;
        Qt::KeyboardModifiers modificateurs;
        Sel attendue;
    } pas[] = {
        {Qt::Key_Right, {}, {1, 0}},
        {Qt::Key_Right, {}, {2, 0}},
        {Qt::Key_Home, {}, {0, 0}},
        {Qt::Key_Down, {}, {ligne2, 0}},
        {Qt::Key_End, {}, {finLigne2, 0}},
        {Qt::Key_Home, {}, {ligne2, 0}},
        {Qt::Key_Right, Qt::ShiftModifier, {ligne2, 1}},
        {Qt::Key_Right, Qt::ShiftModifier, {ligne2, 2}},
        {Qt::Key_Home, {}, {ligne2, 0}},
        {Qt::Key_Up, {}, {0, 0}},
    };
    for (const auto& p : pas) {
        QTest::keyClick(f.view(), p.touche, p.modificateurs);
        QCOMPARE(f.selection(), p.attendue);
        QCOMPARE(w.StatusPanel->text(), ref.readout(p.attendue));
    }
}

void TestWindowSearch::realNomenclature() {
    const auto lire = [](const char* nom) {
        QFile fichier(QStringLiteral(VANTORI_EXAMPLES "/") + QLatin1String(nom));
        return fichier.open(QIODevice::ReadOnly) ? fichier.readAll() : QByteArray();
    };
    const QByteArray ccam = lire("CCAM.TXT");
    const QByteArray gyneco = lire("GYNECO.TXT");
    QVERIFY(!ccam.isEmpty());
    QVERIFY(!gyneco.isEmpty());

    // The act codes of the old list, in file order.
    QList<QByteArray> codes;
    const QRegularExpression acte(QStringLiteral("^[A-Z]{4}[0-9]{3}\t"));
    for (const QByteArray& ligne : crLfLineEnds(gyneco).split('\n'))
        if (acte.match(QString::fromLatin1(ligne)).hasMatch())
            codes << ligne.left(7);
    QVERIFY(!codes.isEmpty());

    // Exact case, parts of words allowed: the expectation is then a plain byte scan.
    WindowBench f(ccam, gyneco, {false, true, true, false});
    QVERIFY(f.show());
    TForm1& w = *f.window;
    const QByteArray texte = crLfLineEnds(ccam);
    QCOMPARE(w.RichEdit1->text().bytes(), texte);

    int bips = 0;
    for (const QByteArray& code : std::as_const(codes)) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(f.selection(), Sel{});
        w.Edit1->setText(QString::fromLatin1(code));
        QTest::keyClick(w.Edit1, Qt::Key_F, Qt::ControlModifier);

        const qsizetype p = texte.indexOf(code);
        if (p < 0) {
            ++bips;
            QVERIFY2(f.selection() == Sel{}, code.constData());
        } else {
            const qsizetype debut = texte.lastIndexOf('\n', p) + 1;
            const qsizetype saut = texte.indexOf("\r\n", p + code.size());
            const qsizetype fin = saut < 0 ? texte.size() : saut + 2;
            QVERIFY2(f.selection() == (Sel{debut, fin - debut}), code.constData());
        }
        QVERIFY2(f.platform.beeps == bips, code.constData());
    }
    QVERIFY(f.platform.calls.isEmpty());
}

VANTORI_WINDOW_TEST_MAIN(TestWindowSearch)
#include "tst_window_search.moc"
