#pragma once

// The one test bench for the real main window: a headless test entry with a private runtime
// folder; a bench that gives each test its own folder (the current directory while it lives),
// settings file, recording platform and window; and plain reference readings of the nomenclature
// text that the tests compare the window with. A new window test includes this header, builds
// a WindowBench, writes its files, builds and shows the window, and ends with
// VANTORI_WINDOW_TEST_MAIN(ItsTestClass).

#include "Unit1.h"
#include "constants.h"
#include "controls.h"
#include "fakeplatform.h"
#include "settings/FonctionsINI.h"
#include "testsupport.h"
#include "text/cp1252.h"
#include "view/pane.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <memory>
#include <optional>

/// Runs one Qt Test class on the offscreen platform (unless another is asked for), with
/// XDG_RUNTIME_DIR on a private 0700 folder, and without quitting when a window closes.
#define VANTORI_WINDOW_TEST_MAIN(TestClass)                                                        \
    int main(int argc, char** argv) {                                                              \
        QTemporaryDir runtime;                                                                     \
        QFile::setPermissions(runtime.path(),                                                      \
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);             \
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));                             \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))                                        \
            qputenv("QT_QPA_PLATFORM", "offscreen");                                               \
        QApplication app(argc, argv);                                                              \
        app.setQuitOnLastWindowClosed(false);                                                      \
        TestClass tc;                                                                              \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }

namespace windowtest {

/// Windows-1252 bytes of a text made of ASCII, Latin-1 letters, ’ and the non-breaking space.
inline QByteArray toBytes(const QString& text) {
    QByteArray out;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            out += char(u);
        else if (u == u'’')
            out += '\x92';
        else
            qFatal("character outside the bench: U+%04X", unsigned(u));
    }
    return out;
}

/// The inverse of toBytes.
inline QString fromBytes(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes)
        out += b == '\x92' ? QChar(u'’') : QChar(char16_t(static_cast<unsigned char>(b)));
    return out;
}

using testsupport::crLfLineEnds;

/// Lines joined and ended by CR LF, as Windows-1252 bytes.
inline QByteArray crLfFile(const QStringList& lines) {
    return toBytes(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

/// The lines of an old-list text: a final line break opens no further line.
inline QStringList listLines(const QString& text) {
    QStringList l = text.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.back().isEmpty())
        l.removeLast();
    return l;
}

/// A pane selection: start and length.
struct Sel {
    qsizetype start = 0;
    qsizetype length = 0;
    friend bool operator==(const Sel&, const Sel&) = default;
};

/// The nomenclature text as the pane must hold it, and what a search over it must give.
class Reference {
public:
    explicit Reference(const QByteArray& file)
        : m_bytes(crLfLineEnds(file)), m_text(fromBytes(m_bytes)) {}

    const QByteArray& bytes() const { return m_bytes; }
    const QString& text() const { return m_text; }

    /// Letters (not modifier letters such as ˆ) and the digits 0 to 9 make words; superscripts
    /// and fractions do not.
    static bool isWordChar(QChar c) {
        return (c.isLetter() && c.category() != QChar::Letter_Modifier) || (c >= u'0' && c <= u'9');
    }

    /// First occurrence of `needle` at or after `from`, or -1.
    qsizetype find(const QString& needle, qsizetype from, bool word, bool matchCase) const {
        const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (qsizetype p = from; (p = m_text.indexOf(needle, p, cs)) >= 0; ++p) {
            const qsizetype end = p + needle.size();
            const bool leftEdge = p == 0 || !isWordChar(m_text[p - 1]);
            const bool rightEdge = end == m_text.size() || !isWordChar(m_text[end]);
            if (!word || (leftEdge && rightEdge))
                return p;
        }
        return -1;
    }

    /// The line that holds position `q`, from its first character to the next line's start.
    Sel line(qsizetype q) const {
        const qsizetype start = q == 0 ? 0 : m_text.lastIndexOf(QLatin1Char('\n'), q - 1) + 1;
        const qsizetype lineBreak = m_text.indexOf(QLatin1Char('\n'), q);
        const qsizetype end = lineBreak < 0 ? m_text.size() : lineBreak + 1;
        return {start, end - start};
    }

    /// Where one search step leaves the selection, or nothing when it finds nothing.
    std::optional<Sel> step(Sel current, const QString& needle, bool word, bool matchCase,
                            bool wholeLine) const {
        const qsizetype a = current.length != 0 ? current.start + current.length : 0;
        const qsizetype p = find(needle, a, word, matchCase);
        if (p < 0)
            return std::nullopt;
        return wholeLine ? line(p + needle.size()) : Sel{p, needle.size()};
    }

    /// The status bar's text for a selection: line and column of its end, its start.
    QString readout(Sel s) const {
        const qsizetype e = s.start + s.length;
        const qsizetype line = m_text.left(e).count(QLatin1Char('\n')) + 1;
        const qsizetype lineStart = e == 0 ? 0 : m_text.lastIndexOf(QLatin1Char('\n'), e - 1) + 1;
        return QStringLiteral("Ligne %1 : Colonne %2 : Caractère %3")
            .arg(line)
            .arg(e - lineStart + 1)
            .arg(s.start);
    }

private:
    QByteArray m_bytes;
    QString m_text;
};

/// The options the settings file gives the window at start-up.
struct Options {
    bool word = false;
    bool matchCase = false;
    bool wholeLine = false;
    bool clip = false;
};

/// One test's world: a temporary folder that is the current directory while the bench lives,
/// the settings file inside it, the recording platform and the window under test.
class WindowBench {
public:
    /// An empty folder; the test writes its files, then builds the window.
    WindowBench() : m_previousDir(QDir::currentPath()) {
        m_ready = folder.isValid() && QDir::setCurrent(folder.path());
        ini = path(QStringLiteral("vantori.ini"));
    }
    /// CCAM.TXT, GYNECO.TXT and a settings file holding `o`, and the window built on them.
    WindowBench(const QByteArray& ccam, const QByteArray& gyneco, Options o = {}) : WindowBench() {
        const auto b = [](bool v) { return v ? "1" : "0"; };
        const QByteArray options = QByteArray("[OPTIONS]\r\nWORD=") + b(o.word) +
                                   "\r\nMATCH=" + b(o.matchCase) + "\r\nLIGNE=" + b(o.wholeLine) +
                                   "\r\nAUTOCLIP=" + b(o.clip) + "\r\n";
        m_ready = m_ready && write(QStringLiteral("CCAM.TXT"), ccam) &&
                  write(QStringLiteral("GYNECO.TXT"), gyneco) && write(ini, options);
        if (m_ready)
            build();
    }
    ~WindowBench() {
        window.reset();
        QDir::setCurrent(m_previousDir);
    }
    WindowBench(const WindowBench&) = delete;
    WindowBench& operator=(const WindowBench&) = delete;

    /// Full path of `name` inside the test's folder.
    QString path(const QString& name) const { return folder.filePath(name); }

    /// Writes `bytes` to `name` (relative to the test's folder, or absolute).
    bool write(const QString& name, const QByteArray& bytes) const {
        QFile f(QDir(folder.path()).absoluteFilePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    }

    /// The settings file from INI lines; "%P" stands for the placement section's name.
    bool writeIni(const QStringList& lines) const {
        QString text = lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
        text.replace(QStringLiteral("%P"), FonctionsINI::NomProgramme());
        return write(ini, QFile::encodeName(text));
    }

    /// A small nomenclature and old list in the current directory, under their default names.
    bool writeShortFiles() const {
        return write(QStringLiteral("CCAM.TXT"), shortNomenclature()) &&
               write(QStringLiteral("GYNECO.TXT"), shortOldList());
    }
    static QByteArray shortNomenclature() {
        return cp1252::encodeLossy(QStringLiteral("JKQJ001\tHystéroscopie\t69,72\r\n"
                                                  "JKHD001\tColposcopie\t30,00\r\n"));
    }
    static QByteArray shortOldList() {
        return cp1252::encodeLossy(
            QStringLiteral("JKQJ001 Hystéroscopie\r\nJKHD001 Colposcopie\r\n"));
    }

    /// The sample files of examples/, the settings file holding [OPTIONS] AUTOCLIP=0 then
    /// `options`, and the window built and shown on them.
    [[nodiscard]] bool showOnSamples(const QStringList& options) {
        return write(QStringLiteral("CCAM.TXT"), testsupport::readExample("CCAM.TXT")) &&
               write(QStringLiteral("GYNECO.TXT"), testsupport::readExample("GYNECO.TXT")) &&
               writeIni(QStringList{QStringLiteral("[OPTIONS]"), QStringLiteral("AUTOCLIP=0")} +
                        options) &&
               (build(), true) && show();
    }

    /// The value the settings file holds for a key (empty default).
    QString read(const QString& section, const QString& key) const {
        return FonctionsINI::LireINI(section, key, QString(), ini);
    }

    /// Builds the window on the recording platform, or on `other`.
    TForm1& build(Platform* other = nullptr) {
        window = std::make_unique<TForm1>(other ? *other : platform, ini);
        return *window;
    }

    /// Shows the window and waits until it is exposed and active.
    [[nodiscard]] bool show() {
        if (!m_ready || !window)
            return false;
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get()))
            return false;
        window->activateWindow();
        return QTest::qWaitForWindowActive(window.get());
    }

    /// The nomenclature pane's widget and selection.
    QWidget* view() const { return window->RichEdit1->widget(); }
    Sel selection() const {
        return {window->RichEdit1->selectionStart(), window->RichEdit1->selectionLength()};
    }
    /// How far the pane is scrolled along `orientation`, in the scroll bar's units (0: at the
    /// start).
    int scrollOffset(Qt::Orientation orientation) const {
        const auto* area = static_cast<QAbstractScrollArea*>(view());
        return (orientation == Qt::Vertical ? area->verticalScrollBar()
                                            : area->horizontalScrollBar())
            ->value();
    }

    /// Gives the keyboard focus to `target` and waits until it has it.
    [[nodiscard]] static bool giveFocus(QWidget* target) {
        target->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([target] { return target->hasFocus(); }, 2000);
    }

    /// Opens the menu `menuName` from the menu bar with the mouse and clicks its item `action`.
    [[nodiscard]] bool choose(const char* menuName, QAction* action) {
        QMenuBar* bar = window->menuBar();
        QMenu* menu = bar->findChild<QMenu*>(QString::fromLatin1(menuName));
        if (!menu || !menu->actions().contains(action))
            return false;
        QTest::mouseClick(bar, Qt::LeftButton, {},
                          bar->actionGeometry(menu->menuAction()).center());
        if (!QTest::qWaitForWindowExposed(menu))
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000);
    }

    /// The position in the old list where line `n` starts (the text's end past the last line).
    qsizetype oldListLineStart(int n) const {
        const QStringList l = window->Memo1->rawText().split(QLatin1Char('\n'));
        qsizetype p = 0;
        for (int i = 0; i < n && i < l.size(); ++i)
            p += l[i].size() + 1;
        return qMin(p, window->Memo1->rawText().size());
    }

    QTemporaryDir folder;
    QString ini;
    FakePlatform platform;
    std::unique_ptr<TForm1> window;

private:
    QString m_previousDir;
    bool m_ready = false;
};

/// Opens `menu` from the menu bar with the mouse and clicks `item` in it.
inline bool chooseFromMenu(QMenuBar* bar, QMenu* menu, QAction* item) {
    if (!menu || !item || !menu->actions().contains(item))
        return false;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(menu->menuAction()).center());
    if (!QTest::qWaitFor([menu] { return menu->isVisible(); }))
        return false;
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(item).center());
    return QTest::qWaitFor([menu] { return !menu->isVisible(); });
}

/// Double-clicks in the old list at `position` (inside a word, or on an empty line); false
/// when that place is out of view.
inline bool doubleClickAt(TForm1& w, qsizetype position) {
    QTextCursor c(w.Memo1->document());
    c.setPosition(int(position));
    const QPoint point = w.Memo1->cursorRect(c).center() + QPoint(1, 0);
    if (!w.Memo1->viewport()->rect().contains(point))
        return false;
    QTest::mouseDClick(w.Memo1->viewport(), Qt::LeftButton, {}, point);
    return true;
}

/// The nomenclature pane's whole text as characters.
inline QString paneText(const NomenclaturePane& pane) {
    return cp1252::decode(pane.text().bytes());
}

// The notices of an empty search box and of a copy with nothing selected, as the user reads them.
inline const QString kEmptyBoxNotice =
    QStringLiteral("Entrer un texte avant de lancer la recherche");
inline const QString kNothingToCopyNotice =
    QStringLiteral("Aucun texte séléctionné à copier dans le presse-papier");

// What the panes show before any load (tests about that text spell it out themselves).
inline const QString& kRichEdit1DesignText = constants::kRichEdit1DesignText;
inline const QString& kMemo1DesignText = constants::kMemo1DesignText;

} // namespace windowtest

namespace QTest {
template <> inline char* toString(const windowtest::Sel& s) {
    return qstrdup(
        QByteArray("Sel(" + QByteArray::number(s.start) + ", " + QByteArray::number(s.length) + ")")
            .constData());
}
} // namespace QTest
