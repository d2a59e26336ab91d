// The main window's life: the start-up steps with their notices and dialogs, the placement,
// the open commands and what they store, and the close that stores placement and options.
// One test answers the real message boxes and file dialog.

#include "testsupport.h"
#include "windowbench.h"

#include "constants.h"
#include "controls.h"
#include "qtplatform.h"
#include "review/review.h"
#include "text/textload.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>

#include <cerrno>

using namespace windowtest;

namespace {

// A file's bytes as a pane holds them: each CR LF, lone CR and lone LF becomes CR LF.
// The lines of a CR LF text; a final line break opens no further line.
QStringList crLfLines(const QByteArray& text) {
    // A text that ends in a line break leaves an empty last piece: "a\r\nb\r\n" splits into "a",
    // "b" and "".
    QStringList l = cp1252::decode(text).split(QStringLiteral("\r\n"));
    // Only one empty piece goes, so a blank last line survives: "a\r\n\r\n" gives "a" and "". An
    // empty text splits into a single empty piece and so gives no lines at all.
    if (!l.isEmpty() && l.back().isEmpty())
        l.removeLast();
    return l;
}

// The form of the POSITION entry: left, top, width and height, not the right and bottom edges.
// kDesign gives "303:109:783:533".
QString placement(QRect r) {
    return QStringLiteral("%1:%2:%3:%4").arg(r.left()).arg(r.top()).arg(r.width()).arg(r.height());
}

// The frame the window has when no placement is stored. badPlacement also takes from it the parts
// that were not set: a bad width keeps 783 by 533.
const QRect kDesign(303, 109, 783, 533);

} // namespace

// Qt Test runs init() and cleanup() around each data row, so a row starts with a new folder,
// settings file and recording platform. In most tests build() runs the whole start-up, dialogs
// included, so files, settings and answers must be in place before it; show() comes separately
// afterwards.
class TestWindowStartup : public QObject {
    Q_OBJECT

    std::unique_ptr<WindowBench> m_bench;
    QList<bool> m_windowVisible; // for each box or dialog: was a window of the program shown?

    // %D the test's folder, %I its settings file; %W the folder and its separator as the system
    // writes paths, as a message names them.
    QString D(QString s) const {
        // %W already ends in a separator, so "%Wabsent.txt" needs none of its own. %D has no final
        // separator and keeps Qt's forward slashes.
        s.replace(QStringLiteral("%W"), QDir::toNativeSeparators(m_bench->folder.path() + u'/'));
        s.replace(QStringLiteral("%D"), m_bench->folder.path());
        // Reads the bench's current settings path, so closeFails, which changes that path, must do
        // so before it expands %I.
        return s.replace(QStringLiteral("%I"), QDir::toNativeSeparators(m_bench->ini));
    }
    // A path as the program stores it in the settings file and names it in its messages.
    QString N(const QString& s) const { return QDir::toNativeSeparators(D(s)); }
    // Overload for whole lists, so that settings lines and expected boxes go through the same
    // expansion and name the same folder.
    QStringList D(QStringList l) const {
        for (QString& s : l)
            s = D(s);
        return l;
    }

    // Every box and dialog of the recording platform, as "kind:text|pre-filled name".
    QStringList recordedCalls() const {
        // The calls stay in the order they were made and accumulate over the life of the bench. A
        // test that checks a second start clears them first, or it would see the old ones again.
        QStringList out;
        for (const FakePlatform::Call& a : std::as_const(m_bench->platform.calls))
            out << a.kind + QLatin1Char(':') + a.text +
                       (a.kind == QLatin1String("openFile") ? QLatin1Char('|') + a.caption
                                                            : QString());
        return out;
    }

    // Queues the answers in the order the dialogs will ask for them. An empty string becomes
    // nullopt, which stands for Cancel; other strings are expanded first, so
    // "%D/choix/nouveau.txt" becomes a full path.
    void answer(const QStringList& answers) {
        for (const QString& r : answers)
            m_bench->platform.dialogAnswers.push_back(r.isEmpty() ? std::nullopt
                                                                  : std::optional(D(r)));
    }

    // The four stored options in a fixed order: whole word, match, ligne, clip. closeWrites lists
    // its check boxes in the same order, so the two lists can be compared directly. LigneMot has
    // no key here.
    QStringList optionsStored() const {
        QStringList out;
        for (const char* key : {"WORD", "MATCH", "LIGNE", "AUTOCLIP"})
            out << m_bench->read(QStringLiteral("OPTIONS"), QString::fromLatin1(key));
        return out;
    }

    // The same four options as the window shows them, with LigneMot as a fifth value that is
    // checked in the window only.
    static QList<bool> options(const TForm1& f) {
        return {f.chk_word->isChecked(), f.chk_match->isChecked(), f.chk_ligne->isChecked(),
                f.chk_clip->isChecked(), f.LigneMot->isChecked()};
    }

private slots:
    void init() {
        m_bench = std::make_unique<WindowBench>();
        m_windowVisible.clear();
        // Adds one entry for each call, so comparing the list with a run of false values checks
        // both the number of boxes and that no window was up behind them.
        m_bench->platform.whileBoxOpen = [this](const FakePlatform::Call&) {
            // Top-level widgets include those that were built but not shown, so the visibility
            // test decides, not the mere existence of the form.
            const QWidgetList l = QApplication::topLevelWidgets();
            m_windowVisible << std::any_of(l.begin(), l.end(),
                                           [](QWidget* w) { return w->isVisible(); });
        };
        // Besides holding the two files, this folder serves storedNameMissing and openFails as a
        // name that exists but is not a file.
        QDir(m_bench->folder.path()).mkdir(QStringLiteral("choix"));
        m_bench->write(QStringLiteral("choix/nouveau.txt"), WindowBench::shortNomenclature());
        m_bench->write(QStringLiteral("choix/ancien.txt"), WindowBench::shortOldList());
    }
    // Destroys the bench as soon as a row ends, so its window and folder do not live on into the
    // next init().
    void cleanup() { m_bench.reset(); }

    // The bench's folder has no CCAM.TXT or GYNECO.TXT here, so each of the two steps gives its
    // notice and then its dialog, the nomenclature first.
    void firstStart_data() {
        QTest::addColumn<QStringList>("answers"); // the dialogs' answers; empty: cancel
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<bool>("nomenclatureLoaded");
        QTest::addColumn<bool>("listLoaded");

        const QString notice1 = QStringLiteral("notice:CCAM.TXT non trouvé!");
        const QString notice2 = QStringLiteral("notice:GYNECO.TXT non trouvé!");
        const QString dialog1 = QStringLiteral("openFile:Ouvrir un fichier CCAM|");
        const QString dialog2 = QStringLiteral("openFile:Ouvrir l'ancien fichier CCAM à comparer|");
        QTest::newRow("both cancelled: design texts, nothing stored")
            << QStringList{"", ""} << QStringList{notice1, dialog1, notice2, dialog2} << false
            << false;
        // The texts end in "|", so appending a path to dialog2 states the pre-filled name.
        // Cancelling the second dialog does not undo the first choice: the nomenclature stays
        // loaded and stored.
        QTest::newRow("nomenclature chosen: the old-list dialog starts with its name")
            << QStringList{"%D/choix/nouveau.txt", ""}
            << QStringList{notice1, dialog1, notice2, dialog2 + "%D/choix/nouveau.txt"} << true
            << false;
        QTest::newRow("both chosen")
            << QStringList{"%D/choix/nouveau.txt", "%D/choix/ancien.txt"}
            << QStringList{notice1, dialog1, notice2, dialog2 + "%D/choix/nouveau.txt"} << true
            << true;
    }
    void firstStart() {
        QFETCH(QStringList, answers);
        QFETCH(QStringList, boxes);
        QFETCH(bool, nomenclatureLoaded);
        QFETCH(bool, listLoaded);
        // Must come before build(): the start-up asks its questions during that call and takes the
        // answers from the queue.
        answer(answers);

        TForm1& f = m_bench->build();
        QCOMPARE(recordedCalls(), D(boxes));
        // One false for each expected box: all of them were answered before a window of the
        // program was visible.
        QCOMPARE(m_windowVisible, QList<bool>(boxes.size(), false));
        // The defaults when no settings exist: whole word and match off, the other three on. The
        // close below stores the first four of them as 0, 0, 1, 1.
        QCOMPARE(options(f), (QList<bool>{false, false, true, true, true}));
        // What the panes show when nothing is loaded into them, as the user reads it.
        const QString designNomenclature = QStringLiteral(
            "Placer Ici le Nouveau fichier CCAM à comparer\r\n\r\nMENU -> FICHIER -> OUVRIR -> "
            "NOUVEAU CCAM");
        const QString designList = QStringLiteral(
            "Placer Ici l'ancien fichier CCAM à comparer\n\nMENU -> FICHIER -> OUVRIR -> ANCIEN");
        QCOMPARE(paneText(*f.RichEdit1), nomenclatureLoaded
                                             ? cp1252::decode(WindowBench::shortNomenclature())
                                             : designNomenclature);
        // The old-list pane hands out its raw text with bare LF, while the nomenclature pane gives
        // CR LF. The expected text is converted for this pane only.
        QCOMPARE(f.Memo1->rawText(),
                 listLoaded ? cp1252::decode(WindowBench::shortOldList()).replace("\r\n", "\n")
                            : designList);
        // The open command fills the old list only; the snapshot keeps its design line.
        QCOMPARE(f.Memo2, QStringList{"Memo2"});
        // The stored path has the system's separators, although the dialog's answer and its next
        // pre-filled name use forward slashes. A missing entry reads as an empty string.
        QCOMPARE(m_bench->read("FICHIER", "OUVRIR"),
                 nomenclatureLoaded ? N("%D/choix/nouveau.txt") : QString());
        QCOMPARE(m_bench->read("LISTE", "OUVRIR"),
                 listLoaded ? N("%D/choix/ancien.txt") : QString());
        // Only a choice writes the settings file.
        QCOMPARE(QFileInfo::exists(m_bench->ini), nomenclatureLoaded || listLoaded);

        QVERIFY(m_bench->show());
        // The window system may apply the geometry some time after show(), so the comparison is
        // retried until it holds or times out.
        QTRY_COMPARE(f.frameGeometry(), kDesign);
        QVERIFY(f.close());
        QCOMPARE(m_bench->platform.quits, 1);
        QCOMPARE(m_bench->read(FonctionsINI::NomProgramme(), "POSITION"),
                 QStringLiteral("303:109:783:533"));
        QCOMPARE(optionsStored(), (QStringList{"0", "0", "1", "1"}));
    }

    void firstOpenWithoutSettingsEndsStartup() {
        // A folder under the settings file's name cannot be opened for writing, so the first
        // attempt to store a name fails.
        QVERIFY(QDir().mkdir(m_bench->ini)); // the settings file cannot be written
        // One answer is enough, because the failed write ends the start-up before the second
        // dialog.
        answer({"%D/choix/nouveau.txt"});
        TForm1& f = m_bench->build();
        QCOMPARE(recordedCalls(),
                 D(QStringList{"notice:CCAM.TXT non trouvé!", "openFile:Ouvrir un fichier CCAM|",
                               "error:Impossible d'écrire dans %I."}));
        // The file is shown, its name not remembered, and the old list not looked for.
        QCOMPARE(paneText(*f.RichEdit1), cp1252::decode(WindowBench::shortNomenclature()));
        QCOMPARE(f.Memo1->rawText(), kMemo1DesignText);
    }

    void listTooLargeForMemo() {
        m_bench->write(QStringLiteral("CCAM.TXT"), WindowBench::shortNomenclature());
        // One character over the capacity, all in a single line. Both files exist, so no notice
        // comes before the error.
        m_bench->write(QStringLiteral("GYNECO.TXT"),
                       QByteArray(constants::kMemoLineCapacity + 1, 'A') + "\r\n");
        TForm1& f = m_bench->build();
        QCOMPARE(recordedCalls(), QStringList{"error:Le texte dépasse la capacité du mémo."});
        // The nomenclature is loaded before the list, so it stays in its pane when the list is
        // refused. Neither the old-list pane nor the snapshot takes part of the refused text.
        QCOMPARE(paneText(*f.RichEdit1), cp1252::decode(WindowBench::shortNomenclature()));
        QCOMPARE(f.Memo1->rawText(), kMemo1DesignText);
        QCOMPARE(f.Memo2, QStringList{"Memo2"});
    }

    void bothFilesPresent() {
        for (const char* name : {"CCAM.TXT", "GYNECO.TXT"})
            QVERIFY(QFile::copy(QStringLiteral(VANTORI_EXAMPLES "/") + name, m_bench->path(name)));
        TForm1& f = m_bench->build();
        QCOMPARE(recordedCalls(), QStringList());
        // The expected bytes go through the same line-end conversion as the pane's contents; the
        // file itself may hold other line ends.
        const QByteArray nomenclature =
            crLfLineEnds(testsupport::readBytes(m_bench->path("CCAM.TXT")));
        QVERIFY(f.RichEdit1->text().bytes() == nomenclature);
        const QStringList list =
            crLfLines(crLfLineEnds(testsupport::readBytes(m_bench->path("GYNECO.TXT"))));
        // Keeps the comparisons below from passing on an empty or nearly empty example file.
        QVERIFY(list.size() > 100);
        QCOMPARE(f.Memo2, list);
        // At start-up the pane and the snapshot receive the same list. The snapshot is what an
        // undo brings back, so the undo below has nothing to change.
        QCOMPARE(review::linesOf(f.Memo1->rawText()), f.Memo2);

        // An undo before any review changes nothing.
        QVERIFY(m_bench->show());
        const QString before = f.Memo1->rawText();
        // The key goes to whichever widget has the focus, as a user's would, which is why the
        // window has to be shown first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(f.Memo1->rawText(), before);
    }

    void badPlacement_data() {
        QTest::addColumn<QString>("position");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QRect>("bounds");
        // The parts are applied from left to right, and the first bad one stops the step. 10 and
        // 20 are set, "abc" fails, and the valid height 400 is not used, which leaves 783 by 533.
        QTest::newRow("a word as the width: left and top set, the rest design")
            << "10:20:abc:400"
            << "'abc' n'est pas une valeur entière correcte." << QRect(10, 20, 783, 533);
        // The empty part between the two colons counts as a bad number, not as a part to skip.
        // Left becomes 10, top stays 109, and 300 and 400 are not reached.
        QTest::newRow("an empty top: only the left set")
            << "10::300:400"
            << "'' n'est pas une valeur entière correcte." << QRect(10, 109, 783, 533);
    }
    void badPlacement() {
        QFETCH(QString, position);
        QFETCH(QString, error);
        QFETCH(QRect, bounds);
        m_bench->writeShortFiles();
        // All four options are stored as 1, so a start-up that still read them after the error
        // would show checked boxes.
        m_bench->writeIni({"[%P]", "POSITION=" + position, "[OPTIONS]", "WORD=1", "MATCH=1",
                           "LIGNE=1", "AUTOCLIP=1"});
        TForm1& f = m_bench->build();
        QCOMPARE(recordedCalls(), QStringList{"error:" + error});
        QCOMPARE(m_windowVisible, QList<bool>{false});
        // The steps after the placement did not run.
        QCOMPARE(options(f), QList<bool>(5, false));
        QCOMPARE(paneText(*f.RichEdit1), kRichEdit1DesignText);
        QCOMPARE(f.Memo1->rawText(), kMemo1DesignText);
        QCOMPARE(f.Memo2, QStringList{"Memo2"});
        QVERIFY(m_bench->show());
        QTRY_COMPARE(f.frameGeometry(), bounds);

        // The close writes valid bounds and the options as shown; the next start runs normally.
        QVERIFY(f.close());
        QCOMPARE(m_bench->read(FonctionsINI::NomProgramme(), "POSITION"), placement(bounds));
        // The unchecked boxes replace the stored 1 values: the close writes what the window shows,
        // even if the options were not read at the start.
        QCOMPARE(optionsStored(), QStringList(4, "0"));
        // Drops the placement error, so the empty list below speaks for the second start alone.
        m_bench->platform.calls.clear();
        TForm1& next = m_bench->build();
        QCOMPARE(recordedCalls(), QStringList());
        QCOMPARE(paneText(*next.RichEdit1), cp1252::decode(WindowBench::shortNomenclature()));
    }

    // Each row that expects a box stores a bad name in one section only. The other section has no
    // entry, so its default file, written by writeShortFiles, is found and adds no box.
    void storedNameMissing_data() {
        QTest::addColumn<QStringList>("ini");
        QTest::addColumn<QStringList>("boxes");
        const QString updated = QStringLiteral("openFile:Ouvrir un fichier CCAM|");
        const QString old = QStringLiteral("openFile:Ouvrir l'ancien fichier CCAM à comparer|");
        QTest::newRow("nomenclature: a folder")
            << QStringList{"[FICHIER]", "OUVRIR=%D/choix"}
            << QStringList{"notice:%D/choix non trouvé!", updated};
        // An empty value is not the same as a missing entry: no default name takes its place, and
        // the notice has nothing before its blank.
        QTest::newRow("nomenclature: an empty value, leading blank kept")
            << QStringList{"[FICHIER]", "OUVRIR="} << QStringList{"notice: non trouvé!", updated};
        QTest::newRow("nomenclature: a full path gone")
            << QStringList{"[FICHIER]", "OUVRIR=%D/parti.txt"}
            << QStringList{"notice:%D/parti.txt non trouvé!", updated};
        // CCAM.TXT exists as a regular file, so nothing can lie below it; the path counts as not
        // found, like a missing file.
        QTest::newRow("nomenclature: a path through a regular file")
            << QStringList{"[FICHIER]", "OUVRIR=%D/CCAM.TXT/x"}
            << QStringList{"notice:%D/CCAM.TXT/x non trouvé!", updated};
        QTest::newRow("old list: a folder") << QStringList{"[LISTE]", "OUVRIR=%D/choix"}
                                            << QStringList{"notice:%D/choix non trouvé!", old};
        QTest::newRow("old list: an empty value, leading blank kept")
            << QStringList{"[LISTE]", "OUVRIR="} << QStringList{"notice: non trouvé!", old};
        // As the program stores paths: C:\Users\...\nouveau.txt on Windows.
        const QString sep = QDir::separator();
        QTest::newRow("a full path as the system writes it is loaded")
            << QStringList{"[FICHIER]", "OUVRIR=%Wchoix" + sep + "nouveau.txt", "[LISTE]",
                           "OUVRIR=%Wchoix" + sep + "ancien.txt"}
            << QStringList{};
        // With the C++ escapes removed the value is \\serveur\partage\CCAM.TXT. Its backslashes
        // must come through the settings file and into the notice unchanged.
        QTest::newRow("a network path (UNC) out of reach is named as stored")
            << QStringList{"[FICHIER]", "OUVRIR=\\\\serveur\\partage\\CCAM.TXT"}
            << QStringList{"notice:\\\\serveur\\partage\\CCAM.TXT non trouvé!", updated};
        QTest::newRow("a relative name is found in the current directory")
            << QStringList{"[FICHIER]", "OUVRIR=choix/nouveau.txt", "[LISTE]",
                           "OUVRIR=choix/ancien.txt"}
            << QStringList{};
    }
    void storedNameMissing() {
        QFETCH(QStringList, ini);
        QFETCH(QStringList, boxes);
        m_bench->writeShortFiles();
        // Settings and expected boxes get the same expansion, with forward slashes for %D, so the
        // notice has to repeat the stored name without converting it.
        m_bench->writeIni(D(ini));
        m_bench->build();
        QCOMPARE(recordedCalls(), D(boxes));
    }

    void closeWrites_data() {
        QTest::addColumn<QList<bool>>("cases"); // word, match, ligne, clip
        QTest::addColumn<QPoint>("corner");
        QTest::newRow("all on, moved") << QList<bool>{true, true, true, true} << QPoint(40, 30);
        QTest::newRow("all off, in place")
            << QList<bool>{false, false, false, false} << kDesign.topLeft();
        // Expects 1, 0, 0, 1. The two uniform rows would not notice a key written from the wrong
        // box, such as MATCH taken from whole word; this one does.
        QTest::newRow("whole word and AutoClip only")
            << QList<bool>{true, false, false, true} << QPoint(0, 0);
    }
    void closeWrites() {
        QFETCH(QList<bool>, cases);
        QFETCH(QPoint, corner);
        m_bench->writeShortFiles();
        const QString path = D("%D/CCAM.TXT");
        // One entry the program has no use for and one file name it reads but must not rewrite;
        // both are compared after the close.
        m_bench->writeIni({"[AUTRE]", "CLE=garde", "[FICHIER]", "OUVRIR=" + path});
        TForm1& f = m_bench->build();
        QVERIFY(m_bench->show());
        const QList<QCheckBox*> boxes = {f.chk_word, f.chk_match, f.chk_ligne, f.chk_clip};
        for (qsizetype i = 0; i < boxes.size(); ++i)
            boxes[i]->setChecked(cases[i]);
        f.move(corner);
        QTRY_COMPARE(f.frameGeometry().topLeft(), corner);
        // Taken only after the move has arrived, so the expected text describes the frame the
        // close will see.
        const QRect bounds = f.frameGeometry();

        QVERIFY(f.close());
        QVERIFY(!f.isVisible());
        QCOMPARE(m_bench->platform.quits, 1);
        QCOMPARE(m_bench->platform.calls.size(), 0);
        QCOMPARE(m_bench->read(FonctionsINI::NomProgramme(), "POSITION"), placement(bounds));
        QStringList expectedLines;
        for (bool c : cases)
            expectedLines << (c ? "1" : "0");
        QCOMPARE(optionsStored(), expectedLines);
        // The close writes no file name and leaves other entries alone.
        QCOMPARE(m_bench->read("FICHIER", "OUVRIR"), path);
        QCOMPARE(m_bench->read("AUTRE", "CLE"), QStringLiteral("garde"));
        // The old list was loaded under its default name, yet no entry appears for it: only a
        // choice in a dialog stores a name.
        QCOMPARE(m_bench->read("LISTE", "OUVRIR"), QString());
    }

    void closeOutsideNormalState_data() {
        QTest::addColumn<bool>("maximized");
        QTest::newRow("maximized: the maximized bounds, restored as a normal window") << true;
        QTest::newRow("minimized: the bounds it has when restored") << false;
    }
    void closeOutsideNormalState() {
        QFETCH(bool, maximized);
        m_bench->writeShortFiles();
        m_bench->writeIni({"[%P]", "POSITION=100:80:640:480"});
        TForm1& f = m_bench->build();
        QVERIFY(m_bench->show());
        // Waits for the normal bounds before changing the state, since they are what the minimized
        // row expects to be stored.
        QTRY_COMPARE(f.frameGeometry(), QRect(100, 80, 640, 480));
        QRect expectedLines(100, 80, 640, 480);
        if (maximized) {
            f.showMaximized();
            // Waits for both, as the state can change before the new geometry arrives. Some
            // systems place a maximized frame slightly past the screen edges, so the next step
            // cuts it to the available area.
            QTRY_VERIFY(f.isMaximized() && f.frameGeometry() != expectedLines);
            // What the maximized window covers of its screen.
            expectedLines = f.frameGeometry() & f.screen()->availableGeometry();
        } else {
            f.showMinimized();
            QTRY_VERIFY(f.isMinimized());
        }
        QVERIFY(f.close());
        QCOMPARE(m_bench->read(FonctionsINI::NomProgramme(), "POSITION"), placement(expectedLines));

        TForm1& next = m_bench->build();
        QVERIFY(m_bench->show());
        QTRY_COMPARE(next.frameGeometry(), expectedLines);
        // Only bounds are stored, not the state: a window closed while maximized comes back as a
        // normal one of that size.
        QCOMPARE(next.windowState(), Qt::WindowNoState);
    }

    void closeFails_data() {
        QTest::addColumn<QString>("ini");
        QTest::addColumn<QString>("obstacle"); // what stands in the way: a folder or a regular file
        QTest::newRow("the settings path is a folder") << "%D/vantori.ini"
                                                       << "dossier";
        QTest::newRow("the settings path goes through a regular file") << "%D/bloque/vantori.ini"
                                                                       << "fichier";
    }
    void closeFails() {
        QFETCH(QString, ini);
        QFETCH(QString, obstacle);
        m_bench->writeShortFiles();
        m_bench->ini = D(ini);
        // For the folder row the obstacle stands at the settings path itself; for the other row it
        // is the parent, "%D/bloque", made as a regular file where a folder is needed.
        const QString blocker =
            obstacle == "dossier" ? m_bench->ini : QFileInfo(m_bench->ini).path();
        QVERIFY(obstacle == "dossier" ? QDir().mkdir(blocker) : m_bench->write(blocker, "x"));
        TForm1& f = m_bench->build();
        QVERIFY(m_bench->show());
        const QString error = D("error:Impossible d'écrire dans %I.");

        // close() returns false when the window refuses the close event: a failed write keeps the
        // window open and the program running.
        QVERIFY(!f.close());
        QVERIFY(f.isVisible());
        // A single error also shows that the start raised none: with both files found there was
        // nothing to write.
        QCOMPARE(recordedCalls(), QStringList{error});
        QCOMPARE(m_bench->platform.quits, 0);
        // Closing again tries again.
        QVERIFY(!f.close());
        QCOMPARE(recordedCalls(), (QStringList{error, error}));

        // Once the file can be written, the close goes through.
        QVERIFY(obstacle == "dossier" ? QDir().rmdir(blocker)
                                      : QFile::remove(blocker) && QDir().mkdir(blocker));
        // Changed after the two failed attempts, so the 1 read below shows that the options are
        // taken at the close that succeeds.
        f.chk_word->setChecked(true);
        QVERIFY(f.close());
        QCOMPARE(m_bench->platform.quits, 1);
        QCOMPARE(m_bench->read("OPTIONS", "WORD"), QStringLiteral("1"));
    }

    // The first column is the object name by which the menu action is found, not its visible text.
    void openCommands_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("section");
        QTest::newRow("Ouvrir le nouveau fichier CCAM into the nomenclature pane")
            << "Ouvrir1"
            << "Ouvrir un fichier CCAM"
            << "FICHIER";
        QTest::newRow("Ouvrir l'ancien fichier CCAM into the old list")
            << "FileOPEN_old"
            << "Ouvrir l'ancien fichier CCAM à comparer"
            << "LISTE";
    }
    void openCommands() {
        QFETCH(QString, item);
        QFETCH(QString, title);
        QFETCH(QString, section);
        m_bench->writeShortFiles();
        m_bench->write(QStringLiteral("choix/autre.txt"), "ABC001 autre\r\nABC002 encore\r\n");
        TForm1& f = m_bench->build();
        QVERIFY(m_bench->show());
        const QStringList snapshot = f.Memo2;
        const QString nomenclature = paneText(*f.RichEdit1);
        const QString list = f.Memo1->rawText();
        // Text in the edit field that loading a file must leave alone; it is compared after the
        // open.
        f.Edit1->setText(QStringLiteral("JKQJ"));
        // Queued after the start, which finds both short files and so asks nothing.
        answer({"%D/choix/autre.txt"});

        QVERIFY(
            chooseFromMenu(f.menuBar(), f.findChild<QMenu*>("Menu1"), f.findChild<QAction*>(item)));

        // The pre-filled name is empty: files loaded at the start without a dialog do not count as
        // an earlier choice.
        QCOMPARE(recordedCalls(), QStringList{"openFile:" + title + "|"});
        const bool toNomenclature = section == "FICHIER";
        QCOMPARE(paneText(*f.RichEdit1), toNomenclature
                                             ? QStringLiteral("ABC001 autre\r\nABC002 encore\r\n")
                                             : nomenclature);
        QCOMPARE(f.Memo1->rawText(),
                 toNomenclature ? list : QStringLiteral("ABC001 autre\nABC002 encore\n"));
        QCOMPARE(f.Memo2, snapshot);
        QCOMPARE(m_bench->read(section, "OUVRIR"), N("%D/choix/autre.txt"));
        // Each command writes its own section only, so the other one still has no entry.
        QCOMPARE(m_bench->read(toNomenclature ? "LISTE" : "FICHIER", "OUVRIR"), QString());
        QCOMPARE(f.Edit1->text(), QStringLiteral("JKQJ"));
        // The snapshot is still the list of the start: an undo brings it back.
        QTest::keyClick(f.Edit1, Qt::Key_Z, Qt::ControlModifier);
        // In the old-list row this replaces the newly opened file by the list of the start; in the
        // nomenclature row the pane already held that list.
        QCOMPARE(f.Memo1->rawText(), list);
    }

    void openFails_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("section");
        QTest::addColumn<QString>("choice");
        QTest::addColumn<int>("errno_");
        QTest::newRow("nomenclature: a file that does not exist") << "Ouvrir1"
                                                                  << "FICHIER"
                                                                  << "%D/absent.txt" << ENOENT;
        QTest::newRow("nomenclature: a folder") << "Ouvrir1"
                                                << "FICHIER"
                                                << "%D/choix" << EISDIR;
        QTest::newRow("old list: a file that does not exist") << "FileOPEN_old"
                                                              << "LISTE"
                                                              << "%D/absent.txt" << ENOENT;
        // GYNECO.TXT is a regular file, so going through it gives ENOTDIR, a different reason from
        // the ENOENT of a plain missing name.
        QTest::newRow("old list: a path through a regular file") << "FileOPEN_old"
                                                                 << "LISTE"
                                                                 << "%D/GYNECO.TXT/x" << ENOTDIR;
    }
    void openFails() {
        QFETCH(QString, item);
        QFETCH(QString, section);
        QFETCH(QString, choice);
        QFETCH(int, errno_);
        m_bench->writeShortFiles();
        // Names are stored beforehand, so the check after the failure can tell an untouched entry
        // from one that was rewritten or removed.
        m_bench->writeIni({"[FICHIER]", "OUVRIR=CCAM.TXT", "[LISTE]", "OUVRIR=GYNECO.TXT"});
        TForm1& f = m_bench->build();
        QVERIFY(m_bench->show());
        const QString nomenclature = paneText(*f.RichEdit1);
        const QString list = f.Memo1->rawText();
        // Two answers for two uses of the command: the name that fails, then Cancel.
        answer({choice, ""});

        QAction* command = f.findChild<QAction*>(item);
        QVERIFY(chooseFromMenu(f.menuBar(), f.findChild<QMenu*>("Menu1"), command));
        const QString error = "error:Impossible d'ouvrir le fichier \"" + N(choice) + "\". " +
                              textload::systemReason(errno_) + ".";
        // Call 0 is the dialog and call 1 the error. value() gives an empty string if the error is
        // missing, so the comparison fails instead of an index going out of range.
        QCOMPARE(recordedCalls().value(1), error);
        QCOMPARE(paneText(*f.RichEdit1), nomenclature);
        QCOMPARE(f.Memo1->rawText(), list);
        QCOMPARE(m_bench->read(section, "OUVRIR"),
                 QString(section == "FICHIER" ? "CCAM.TXT" : "GYNECO.TXT"));

        // The dialog keeps the name it returned, even though the load failed.
        QVERIFY(chooseFromMenu(f.menuBar(), f.findChild<QMenu*>("Menu1"), command));
        // Calls 0 and 1 are the first dialog and its error, so 2 is the second dialog. Its
        // pre-filled name keeps forward slashes, unlike the path in the error message.
        QCOMPARE(m_bench->platform.calls.value(2).caption, D(choice));
    }

    void placementRoundTrip_data() {
        QTest::addColumn<QRect>("bounds");
        QTest::newRow("the design bounds") << kDesign;
        QTest::newRow("elsewhere") << QRect(100, 80, 640, 480);
        QTest::newRow("in the screen's corner") << QRect(0, 0, 640, 480);
        // Left 700 plus width 600 reaches 1300, and top 500 plus height 400 reaches 900. The
        // window is neither moved nor shrunk to fit, and the same numbers are stored again.
        QTest::newRow("past the screen's right and bottom edges") << QRect(700, 500, 600, 400);
    }
    void placementRoundTrip() {
        QFETCH(QRect, bounds);
        m_bench->writeShortFiles();
        m_bench->writeIni({"[%P]", "POSITION=" + placement(bounds)});
        TForm1& f = m_bench->build();
        QVERIFY(m_bench->show());
        QTRY_COMPARE(f.frameGeometry(), bounds);
        QVERIFY(f.close());
        QCOMPARE(m_bench->read(FonctionsINI::NomProgramme(), "POSITION"), placement(bounds));
    }

    // The production platform: real message boxes and a real file dialog, answered as a user
    // would: OK on each box, a name typed into the first dialog, Cancel on the second.
    void realBoxesAtFirstStart_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("seenNames");
        QTest::addColumn<bool>("loaded");
        // Has the form the timer records below: title, text and icon number. The blank after "My
        // Vantori" belongs to the title.
        const QString notice =
            "box:My Vantori |%1 non trouvé!|" + QString::number(QMessageBox::NoIcon);
        // The second dialog opens in the folder of the first choice with only the file name filled
        // in: "copie/CCAM.TXT" shows as CCAM.TXT in %D/copie.
        QTest::newRow("a relative name: loaded, stored with its full path, offered again")
            << "copie/CCAM.TXT"
            << QStringList{notice.arg("CCAM.TXT"), "dialog:Ouvrir un fichier CCAM||%D",
                           notice.arg("GYNECO.TXT"),
                           "dialog:Ouvrir l'ancien fichier CCAM à comparer|CCAM.TXT|%D/copie"}
            << true;
        QTest::newRow(
            "a name that does not exist: returned, then the load fails and start-up stops")
            << "absent.txt"
            << QStringList{notice.arg("CCAM.TXT"), "dialog:Ouvrir un fichier CCAM||%D",
                           "box:My Vantori |Impossible d'ouvrir le fichier \"%Wabsent.txt\". " +
                               textload::systemReason(ENOENT) + ".|" +
                               QString::number(QMessageBox::Critical)}
            << false;
    }
    void realBoxesAtFirstStart() {
        QFETCH(QString, typed);
        QFETCH(QStringList, seenNames);
        QFETCH(bool, loaded);
        QVERIFY(QDir(m_bench->folder.path()).mkdir("copie"));
        QVERIFY(QFile::copy(QStringLiteral(VANTORI_EXAMPLES "/CCAM.TXT"),
                            m_bench->path("copie/CCAM.TXT")));
        QStringList seenViews;
        // Becomes null when its widget is destroyed, so a later box created at the same address is
        // not mistaken for one already answered.
        QPointer<QWidget> handled;
        QTimer watch;
        // build() does not return while a modal box waits, but the box's own event loop still runs
        // timers, so the answers come from here.
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget* w = QApplication::activeModalWidget();
            if (!w || !w->isVisible()) {
                handled = nullptr; // the file dialog is one object, shown twice
                return;
            }
            // A box can still be open at the next tick; without this test it would be recorded and
            // answered twice.
            if (w == handled)
                return;
            handled = w;
            if (auto* box = qobject_cast<QMessageBox*>(w)) {
                seenViews << "box:" + box->windowTitle() + "|" + box->text() + "|" +
                                 QString::number(box->icon());
                box->button(QMessageBox::Ok)->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
                // The name Qt gives the input field of its own, non-native file dialog. If the
                // field is not found, "?" is recorded and the comparison of the seen boxes fails.
                auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                seenViews << "dialog:" + dialog->windowTitle() + "|" + (name ? name->text() : "?") +
                                 "|" + dialog->directory().absolutePath();
                if (dialog->windowTitle() == QLatin1String("Ouvrir un fichier CCAM") && name) {
                    name->setText(typed);
                    // accept() is protected in QFileDialog but public in QDialog. The call is
                    // virtual, so the file dialog's own version still runs.
                    static_cast<QDialog*>(dialog)->accept();
                } else {
                    dialog->reject();
                }
            } else {
                // An unknown modal window is recorded and closed, so the test fails on the
                // comparison instead of hanging in build().
                seenViews << "unexpected:" + w->windowTitle();
                w->close();
            }
        });
        // Must run before build(), or the first box would wait with nothing to answer it.
        watch.start(10);
        QtPlatform platform;
        TForm1& f = m_bench->build(&platform);
        watch.stop();

        QCOMPARE(seenViews, D(seenNames));
        if (loaded)
            QVERIFY(f.RichEdit1->text().bytes() ==
                    crLfLineEnds(testsupport::readBytes(m_bench->path("copie/CCAM.TXT"))));
        else
            QCOMPARE(paneText(*f.RichEdit1), kRichEdit1DesignText);
        // A relative name is stored as a full path: "copie/CCAM.TXT" becomes the folder's path
        // with copie and CCAM.TXT. After the failed load nothing is stored.
        QCOMPARE(m_bench->read("FICHIER", "OUVRIR"), loaded ? N("%D/copie/CCAM.TXT") : QString());
        // Empty in both rows: the second dialog is either cancelled or not reached.
        QCOMPARE(m_bench->read("LISTE", "OUVRIR"), QString());
        QCOMPARE(f.Memo1->rawText(), kMemo1DesignText);
    }
};

// The class with Q_OBJECT is defined in this source file, so the generated .moc has to be included
// below it; without it the meta-object code would be missing at link time.
VANTORI_WINDOW_TEST_MAIN(TestWindowStartup)
#include "tst_window_startup.moc"
