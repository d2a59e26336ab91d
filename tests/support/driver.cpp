// A Qt generic plugin that drives the real, unchanged program from its standard input, loaded by
// Qt itself (QT_PLUGIN_PATH, QT_QPA_GENERIC_PLUGINS=vantoridriver): it reports on its standard
// output each box, file dialog and main window that comes up, and answers them as a user would
// (OK, a typed file name, a click on a check box, the window's close request).
//
// Reports: "box <text>", "dialog <title>|<name shown>", "window <options>", "closing",
// "state <counter>|<caret readout>|<window title>", "status <the status bar's settings panel>",
// "folder <the file dialog's folder>", "pressed <button>" or "no button <button>", "text <widget>
// <characters> <MD5 of its UTF-8>" (a widget's text as a screen reader reads it; a table's cells,
// tabs and line breaks), "list <summary>|<rows>|<focused control>|<current row>|<first row's
// cells, tab-separated>", "clipboard <text, \n \t escaped>".
// Commands: "ok", "choose <path, %XX escapes of UTF-8 decoded>", "cancel", "click <check box>",
// "trigger <action>", "press <button of any window>", "close", "search <text>" (typed into the
// search box, then Chercher), "type <text>" (the search box's text, as typed), "key <keys>" (a
// key sequence in Qt's portable form such as Ctrl+End, pressed on the widget that has the
// focus), "state", "status", "folder", "text <object name>" (a widget of any window), "list",
// "listdone" (the list's report once its count is over), "clipboard".

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCryptographicHash>
#include <QDir>
#include <QFileDialog>
#include <QGenericPlugin>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <cstdio>
#include <iostream>
#include <string>
#include <thread>

namespace {

class Driver : public QObject {
public:
    Driver() {
        // The file dialogs are Qt's own on every system, whose name box the driver fills (on
        // Windows the system's dialog would stand in their place).
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        // The application object is still being made: start once its event loop runs. The
        // commands are read by a thread of their own (on every system, where a notifier on the
        // standard input works on Unix only), each run from the event loop, since it may open a
        // nested one.
        QTimer::singleShot(0, this, [this] {
            connect(&m_watch, &QTimer::timeout, this, &Driver::watch);
            m_watch.start(20);
            std::thread([this] {
                std::string line;
                while (std::getline(std::cin, line)) {
                    while (!line.empty() && (line.back() == '\r' || line.back() == '\n'))
                        line.pop_back();
                    const QString command = QString::fromStdString(line);
                    QMetaObject::invokeMethod(
                        this, [command] { run(command); }, Qt::QueuedConnection);
                }
            }).detach();
        });
    }

private:
    static void report(const QString& line) {
        std::fputs((line + u'\n').toUtf8().constData(), stdout);
        std::fflush(stdout);
    }

    static QMainWindow* mainWindow() {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* m = qobject_cast<QMainWindow*>(w); m && m->isVisible())
                return m;
        return nullptr;
    }

    // Reports what the user now faces, once each time it changes.
    void watch() {
        QWidget* modal = QApplication::activeModalWidget();
        QString line;
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            line = QStringLiteral("box ") + box->text();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
            auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            line = QStringLiteral("dialog ") + dialog->windowTitle() + u'|' +
                   (name ? name->text() : QString());
        } else if (modal) {
            line = QStringLiteral("modal ") + modal->windowTitle();
        } else if (QMainWindow* w = mainWindow()) {
            line = QStringLiteral("window");
            for (const char* name : {"chk_word", "chk_match", "chk_ligne", "chk_clip"})
                if (auto* c = w->findChild<QCheckBox*>(QString::fromLatin1(name)))
                    line +=
                        u' ' + QString::fromLatin1(name) + u'=' + QString::number(c->isChecked());
        }
        if (line != m_last && !line.isEmpty())
            report(line);
        m_last = line;
    }

    // The text a key gives: Enter, Escape, a letter or a digit, a control character with Ctrl.
    static QString keyText(QKeyCombination k) {
        const int key = k.key();
        if (k.keyboardModifiers() & Qt::ControlModifier)
            return key >= Qt::Key_A && key <= Qt::Key_Z ? QString(QChar(key - Qt::Key_A + 1))
                                                        : QString();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return QStringLiteral("\r");
        if (key == Qt::Key_Escape)
            return QStringLiteral("\x1b");
        if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde)
            return QString(QChar(key)).toLower();
        return {};
    }

    // Presses and releases each key of `keys` in the focused control, shortcuts first, as a
    // keyboard does.
    static void press(const QString& keys) {
        const QKeySequence sequence(keys, QKeySequence::PortableText);
        for (int i = 0; i < sequence.count(); ++i) {
            QWidget* target = QApplication::focusWidget();
            if (!target)
                target = mainWindow();
            if (!target)
                return;
            const QKeyCombination k = sequence[i];
            QKeyEvent down(QEvent::KeyPress, k.key(), k.keyboardModifiers(), keyText(k));
            QApplication::sendEvent(target, &down);
            QKeyEvent up(QEvent::KeyRelease, k.key(), k.keyboardModifiers(), keyText(k));
            QApplication::sendEvent(
                QApplication::focusWidget() ? QApplication::focusWidget() : target, &up);
        }
    }

    // The result list's report; false, and no report, while its count goes on when `done`.
    static bool reportList(bool done) {
        QMainWindow* w = mainWindow();
        auto* view = w ? w->findChild<QTableView*>(QStringLiteral("ListeResultats")) : nullptr;
        auto* summary = w ? w->findChild<QLabel*>(QStringLiteral("ListeResume")) : nullptr;
        const QString text = summary ? summary->text() : QString();
        if (done && (text.isEmpty() || text.endsWith(u'…')))
            return false;
        QString first;
        if (view && view->model()->rowCount() > 0)
            for (int c = 0; c < view->model()->columnCount(); ++c)
                first += (c ? QStringLiteral("\t") : QString()) +
                         view->model()->index(0, c).data().toString();
        QWidget* focus = QApplication::focusWidget();
        report(QStringLiteral("list %1|%2|%3|%4|%5")
                   .arg(text)
                   .arg(view ? view->model()->rowCount() : -1)
                   .arg(focus ? focus->objectName() : QString())
                   .arg(view ? view->currentIndex().row() : -1)
                   .arg(first));
        return true;
    }

    // The text of a widget of any window: a table's cells, else what its accessible interface
    // reads (the whole text of a text interface).
    static QString widgetText(const QString& name) {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            QWidget* w = top->objectName() == name ? top : top->findChild<QWidget*>(name);
            if (!w)
                continue;
            if (auto* view = qobject_cast<QAbstractItemView*>(w); view && view->model()) {
                QString text;
                const QAbstractItemModel* m = view->model();
                for (int r = 0; r < m->rowCount(); ++r) {
                    for (int c = 0; c < m->columnCount(); ++c)
                        text += (c ? QStringLiteral("\t") : QString()) +
                                m->index(r, c).data().toString();
                    text += u'\n';
                }
                return text;
            }
            QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
            if (!a)
                return {};
            if (QAccessibleTextInterface* t = a->textInterface())
                return t->text(0, t->characterCount());
            return a->text(QAccessible::Value);
        }
        return {};
    }

    static void run(const QString& command) {
        QWidget* modal = QApplication::activeModalWidget();
        if (command == QLatin1String("ok")) {
            if (auto* box = qobject_cast<QMessageBox*>(modal))
                box->button(QMessageBox::Ok)->click();
        } else if (command.startsWith(QLatin1String("choose "))) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* name =
                dialog ? dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
            if (name) {
                // %XX escapes stand for bytes of UTF-8, for a test that keeps its commands ASCII.
                name->setText(QUrl::fromPercentEncoding(command.mid(7).toLatin1()));
                static_cast<QDialog*>(dialog)->accept();
            }
        } else if (command == QLatin1String("cancel")) {
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->reject();
        } else if (command.startsWith(QLatin1String("click "))) {
            if (QMainWindow* w = mainWindow())
                if (auto* c = w->findChild<QCheckBox*>(command.mid(6)))
                    c->click();
        } else if (command.startsWith(QLatin1String("trigger "))) {
            if (QMainWindow* w = mainWindow())
                if (auto* a = w->findChild<QAction*>(command.mid(8)))
                    a->trigger();
        } else if (command.startsWith(QLatin1String("search "))) {
            if (QMainWindow* w = mainWindow()) {
                auto* box = w->findChild<QLineEdit*>(QStringLiteral("Edit1"));
                auto* search = w->findChild<QAction*>(QStringLiteral("Chercher"));
                if (box && search) {
                    box->setText(command.mid(7));
                    search->trigger();
                }
            }
        } else if (command.startsWith(QLatin1String("type "))) {
            if (QMainWindow* w = mainWindow())
                if (auto* box = w->findChild<QLineEdit*>(QStringLiteral("Edit1")))
                    box->setText(command.mid(5));
        } else if (command.startsWith(QLatin1String("key "))) {
            press(command.mid(4));
        } else if (command == QLatin1String("list")) {
            reportList(false);
        } else if (command == QLatin1String("listdone")) {
            auto* poll = new QTimer(qApp);
            QObject::connect(poll, &QTimer::timeout, poll, [poll] {
                if (reportList(true))
                    poll->deleteLater();
            });
            poll->start(20);
        } else if (command == QLatin1String("clipboard")) {
            QString text = QGuiApplication::clipboard()->text();
            text.replace(u'\n', QStringLiteral("\\n")).replace(u'\t', QStringLiteral("\\t"));
            report(QStringLiteral("clipboard ") + text);
        } else if (command == QLatin1String("state")) {
            if (QMainWindow* w = mainWindow()) {
                const auto text = [w](const char* name) {
                    auto* label = w->findChild<QLabel*>(QString::fromLatin1(name));
                    return label ? label->text() : QString();
                };
                report(QStringLiteral("state ") + text("StatusCounter") + u'|' +
                       text("StatusPanel") + u'|' + w->windowTitle());
            }
        } else if (command.startsWith(QLatin1String("text "))) {
            const QString text = widgetText(command.mid(5));
            report(
                QStringLiteral("text %1 %2 %3")
                    .arg(command.mid(5))
                    .arg(text.size())
                    .arg(QString::fromLatin1(
                        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex())));
        } else if (command.startsWith(QLatin1String("press "))) {
            // A button of any window (the report's Exporter...), pressed once it is shown.
            QAbstractButton* found = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* b = top->findChild<QAbstractButton*>(command.mid(6));
                    b && b->isVisible() && b->isEnabled())
                    found = b;
            report(found ? QStringLiteral("pressed ") + command.mid(6)
                         : QStringLiteral("no button ") + command.mid(6));
            if (found)
                found->click();
        } else if (command == QLatin1String("reads")) {
            waitForReads();
        } else if (command == QLatin1String("status")) {
            if (QMainWindow* w = mainWindow()) {
                auto* label = w->findChild<QLabel*>(QStringLiteral("StatusSettings"));
                report(QStringLiteral("status ") + (label ? label->text() : QString()));
            }
        } else if (command == QLatin1String("folder")) {
            if (auto* dialog = qobject_cast<QFileDialog*>(modal))
                report(QStringLiteral("folder ") +
                       QDir::toNativeSeparators(dialog->directory().absolutePath()));
        } else if (command == QLatin1String("close")) {
            // The window system's close request: the window's own close handling runs.
            if (QMainWindow* w = mainWindow()) {
                report(QStringLiteral("closing"));
                w->close();
            }
        }
    }

    // Reports "read" once the main window reads no file any more (a large workbook is read off
    // the window's thread: its text comes after the window shows).
    static void waitForReads() {
        QMainWindow* w = mainWindow();
        if (!w || !w->property("reading").toBool()) {
            report(QStringLiteral("read"));
            return;
        }
        QTimer::singleShot(20, [] { waitForReads(); });
    }

    QTimer m_watch;
    QString m_last;
};

} // namespace

class DriverPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "driver.json")

public:
    QObject* create(const QString& key, const QString&) override {
        return key.compare(QLatin1String("vantoridriver"), Qt::CaseInsensitive) == 0 ? new Driver
                                                                                     : nullptr;
    }
};

#include "driver.moc"
