// The windows of their own that the main window opens, on the real window. The production
// platform's boxes belong to the window (so that they stack above it, also when it stays on
// top), are modal to the whole program and stand in the middle of the screen; the file dialog
// shows French sizes and dates whatever the environment's locale (this test runs under
// LANG=C). Menus and tooltips take the design's font; the search button shows no hint; the
// tool bar's band keeps the design's height.

#include "qtplatform.h"
#include "windowbench.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QToolTip>
#include <QTreeView>

#include <functional>

using namespace windowtest;

namespace {

// What a watcher saw of one modal window.
struct Seen {
    QString kind;    // "box" or "dialog"
    QString caption; // its title
    bool ownedByWindow = false;
    bool applicationModal = false;
    QRect frame; // the box's frame when it was answered
    bool centred = false;
};

// Answers the modal windows the code under test opens, as a user would once they are shown: a
// box is looked at until it stands in the middle of the screen (or two seconds have passed),
// then closed with OK; a dialog is handed to `onDialog`, which ends it.
class Watcher : public QObject {
public:
    Watcher(QWidget* window, std::function<void(QFileDialog*)> onDialog)
        : m_window(window), m_onDialog(std::move(onDialog)) {
        connect(&m_timer, &QTimer::timeout, this, [this] { look(); });
        m_timer.start(10);
    }
    QList<Seen> seen;

private:
    void look() {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) {
            m_current = nullptr;
            return;
        }
        if (w != m_current) {
            m_current = w;
            m_since.start();
            Seen s;
            s.kind = qobject_cast<QMessageBox*>(w) ? "box" : "dialog";
            s.caption = w->windowTitle();
            s.ownedByWindow = w->parentWidget() == m_window;
            s.applicationModal = w->windowModality() == Qt::ApplicationModal;
            seen << s;
        }
        Seen& s = seen.back();
        if (auto* box = qobject_cast<QMessageBox*>(w)) {
            s.frame = box->frameGeometry();
            const QPointF centre = QRectF(box->screen()->availableGeometry()).center();
            const QPointF mine = QRectF(s.frame).center();
            s.centred = qAbs(mine.x() - centre.x()) <= 2 && qAbs(mine.y() - centre.y()) <= 2;
            if (s.centred || m_since.elapsed() > 2000)
                box->button(QMessageBox::Ok)->click();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(w)) {
            m_onDialog(dialog);
        } else {
            w->close();
        }
    }

    QWidget* m_window;
    std::function<void(QFileDialog*)> m_onDialog;
    QTimer m_timer;
    QPointer<QWidget> m_current;
    QElapsedTimer m_since;
};

// Types `name` into the dialog's name box and accepts it.
void choose(QFileDialog* dialog, const QString& name) {
    if (auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) {
        edit->setText(name);
        static_cast<QDialog*>(dialog)->accept();
    } else {
        dialog->reject();
    }
}

enum class Trigger { F1, CopyNothing, About, LoadFailure };

} // namespace

Q_DECLARE_METATYPE(Trigger)

class TestWindowPopups : public QObject {
    Q_OBJECT

private slots:
    // Qt's file dialog keeps its history in the user's configuration folder: a private one.
    void initTestCase() {
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config.path()));
    }

    void boxesAboveTheWindow_data() {
        QTest::addColumn<Trigger>("trigger");
        QTest::addColumn<bool>("onTop");
        QTest::addColumn<QStringList>("captions"); // of the modal windows, in order
        const QString title = QStringLiteral("My Vantori ");
        const struct {
            Trigger t;
            const char* name;
            QStringList captions;
        } rows[] = {
            {Trigger::F1, "F1: the help box", {"Aide Vantori von Pelmiro 2008 v1"}},
            {Trigger::CopyNothing, "Ctrl+C with nothing selected: a notice", {title}},
            {Trigger::About, "A propos: a notice", {title}},
            {Trigger::LoadFailure,
             "Ctrl+O, a name that does not exist: the dialog, then an error box",
             {"Ouvrir un fichier CCAM", title}},
        };
        for (const auto& r : rows) {
            QTest::addRow("%s", r.name) << r.t << false << r.captions;
            QTest::addRow("%s, always on top", r.name) << r.t << true << r.captions;
        }
    }
    void boxesAboveTheWindow() {
        QFETCH(Trigger, trigger);
        QFETCH(bool, onTop);
        QFETCH(QStringList, captions);

        WindowBench b;
        QVERIFY(b.writeShortFiles());
        QtPlatform platform;
        TForm1& w = b.build(&platform);
        QVERIFY(b.show());
        if (onTop) {
            QVERIFY(b.choose("Afficher1", w.EnAvant));
            QVERIFY(w.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&w));
        }

        Watcher watcher(&w, [](QFileDialog* d) { choose(d, QStringLiteral("absent.txt")); });
        switch (trigger) {
        case Trigger::F1:
            QTest::keyClick(w.Edit1, Qt::Key_F1);
            break;
        case Trigger::CopyNothing:
            QTest::keyClick(w.Edit1, Qt::Key_C, Qt::ControlModifier);
            break;
        case Trigger::About:
            QVERIFY(b.choose("Aide1", w.Apropos));
            break;
        case Trigger::LoadFailure:
            QTest::keyClick(w.Edit1, Qt::Key_O, Qt::ControlModifier);
            break;
        }
        QTRY_COMPARE(watcher.seen.size(), captions.size());
        QTRY_VERIFY(!QApplication::activeModalWidget());

        for (qsizetype i = 0; i < captions.size(); ++i) {
            const Seen& s = watcher.seen[i];
            QCOMPARE(s.caption, captions[i]);
            QVERIFY2(s.ownedByWindow, qPrintable(s.kind + " without the window as parent"));
            if (s.kind == QLatin1String("box")) {
                QVERIFY(s.applicationModal);
                const QRect screen = w.screen()->availableGeometry();
                QVERIFY2(s.centred, qPrintable(QStringLiteral("frame %1,%2 %3x%4 on %5x%6")
                                                   .arg(s.frame.x())
                                                   .arg(s.frame.y())
                                                   .arg(s.frame.width())
                                                   .arg(s.frame.height())
                                                   .arg(screen.width())
                                                   .arg(screen.height())));
            }
        }
    }

    // The detail view of the file dialog, as the user switches to it: a file's size and its
    // date of change in French (under LANG=C Qt would show "2.37 MiB" and an English date).
    void fileDialogSizesAndDatesInFrench() {
        QCOMPARE(qgetenv("LANG"), QByteArray("C"));
        WindowBench b;
        QVERIFY(b.writeShortFiles());
        const QString name = QStringLiteral("ccam_v78.txt");
        QVERIFY(b.write(name, QByteArray(2486000, 'x')));
        QFile file(b.path(name));
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(QDateTime(QDate(2026, 12, 20), QTime(14, 3)),
                                 QFileDevice::FileModificationTime));
        file.close();

        QtPlatform platform;
        TForm1& w = b.build(&platform);
        QVERIFY(b.show());
        QString size, date;
        QElapsedTimer since;
        since.start();
        Watcher watcher(&w, [&](QFileDialog* d) {
            // Qt's dialogs open in the folder last visited, which may be another test's.
            if (d->directory() != QDir(b.folder.path()))
                d->setDirectory(b.folder.path());
            if (auto* detail = d->findChild<QToolButton*>(QStringLiteral("detailModeButton")))
                if (!detail->isChecked())
                    detail->click();
            auto* view = d->findChild<QTreeView*>(QStringLiteral("treeView"));
            if (view && view->isVisible()) {
                const QAbstractItemModel* model = view->model();
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    const QModelIndex i = model->index(row, 0, view->rootIndex());
                    if (i.data().toString() == name) {
                        size = model->index(row, 1, view->rootIndex()).data().toString();
                        date = model->index(row, 3, view->rootIndex()).data().toString();
                    }
                }
            }
            if ((!size.isEmpty() && !date.isEmpty()) || since.elapsed() > 5000)
                d->reject();
        });
        QTest::keyClick(w.Edit1, Qt::Key_O, Qt::ControlModifier);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(watcher.seen.size(), 1);
        QVERIFY(watcher.seen[0].ownedByWindow);
        QCOMPARE(size, QStringLiteral("2,37 Mio"));
        QCOMPARE(date, QStringLiteral("20/12/2026 14:03"));
    }

    // The design's font (8 points) in every control, the menus and tooltips included, which are
    // windows of their own; the tool bar's 33-pixel band with its 22-pixel controls 2 pixels
    // below its top.
    void designFontAndToolBar() {
        WindowBench b;
        QVERIFY(b.writeShortFiles());
        QVERIFY(b.writeIni({"[OPTIONS]", "AUTOCLIP=0"}));
        TForm1& f = b.build();
        QVERIFY(b.show());
        const QFont design = f.font();
        QCOMPARE(design.pointSize(), 8);
        QList<QMenu*> menus = f.menuBar()->findChildren<QMenu*>();
        menus << f.PopupMenu1;
        for (QMenu* menu : std::as_const(menus)) {
            QCOMPARE(menu->font().pointSize(), 8);
            QCOMPARE(menu->font().families(), design.families());
        }
        // A menu as the user opens it.
        QMenuBar* bar = f.menuBar();
        QMenu* edition = bar->findChild<QMenu*>(QStringLiteral("Edition1"));
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(edition->menuAction()).center());
        QVERIFY(QTest::qWaitForWindowExposed(edition));
        QCOMPARE(QFontInfo(edition->font()).pointSize(), 8);
        edition->close();
        QTRY_VERIFY(!edition->isVisible());

        // A tooltip as the pointer rests on the search box.
        QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5), f.Edit1->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(f.Edit1, &rest);
        QTRY_VERIFY(QToolTip::isVisible());
        QWidget* tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        QVERIFY(tip);
        QCOMPARE(tip->font().pointSize(), 8);
        QToolTip::hideText();

        QCOMPARE(f.ToolBar1->height(), 33);
        for (QWidget* c : {static_cast<QWidget*>(f.Panel1), static_cast<QWidget*>(f.Edit1),
                           static_cast<QWidget*>(f.btnChercher), static_cast<QWidget*>(f.chk_word),
                           static_cast<QWidget*>(f.chk_match), static_cast<QWidget*>(f.chk_ligne),
                           static_cast<QWidget*>(f.chk_clip), static_cast<QWidget*>(f.chk_accents),
                           static_cast<QWidget*>(f.chk_tousmots)}) {
            QCOMPARE(c->mapTo(f.ToolBar1, QPoint(0, 0)).y(), 2);
            QCOMPARE(c->height(), 22);
        }
    }

    // The search button has no hint, not even after its action changes (Qt copies the
    // action's text onto the button each time); the search box keeps its own.
    void searchButtonWithoutHint() {
        WindowBench b;
        QVERIFY(b.writeShortFiles());
        QVERIFY(b.writeIni({"[OPTIONS]", "AUTOCLIP=0"}));
        TForm1& f = b.build();
        QVERIFY(b.show());
        // The tooltip the pointer resting on `w` shows, empty for none.
        const auto tipAt = [](QWidget* w) {
            QToolTip::hideText();
            if (!QTest::qWaitFor([] { return !QToolTip::isVisible(); }))
                return QStringLiteral("(a tooltip stays)");
            QHelpEvent rest(QEvent::ToolTip, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
            QApplication::sendEvent(w, &rest);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        QVERIFY(!f.Edit1->toolTip().isEmpty());
        QCOMPARE(tipAt(f.Edit1), f.Edit1->toolTip());
        QCOMPARE(f.btnChercher->toolTip(), QString());
        QCOMPARE(tipAt(f.btnChercher), QString());
        f.Chercher->setStatusTip(QStringLiteral("changée"));
        f.Chercher->setStatusTip(QString());
        QCOMPARE(f.btnChercher->toolTip(), QString());
        QCOMPARE(tipAt(f.btnChercher), QString());
        QToolTip::hideText();
    }

private:
    QTemporaryDir m_config;
};

VANTORI_WINDOW_TEST_MAIN(TestWindowPopups)
#include "tst_window_popups.moc"
