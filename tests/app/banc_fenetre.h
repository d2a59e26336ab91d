#pragma once

// A test bench for the real main window: its own folder holding the two text files and the
// settings file, the recording platform, and plain reference readings of the nomenclature
// text that the tests compare the window with.

#include "Unit1.h"
#include "controls.h"
#include "fakeplatform.h"
#include "pane.h"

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

#include <memory>

namespace banc {

/// Windows-1252 bytes of a text made of ASCII, Latin-1 letters, ’ and the non-breaking space.
inline QByteArray enOctets(const QString& texte)
{
    QByteArray out;
    for (QChar c : texte) {
        const char16_t u = c.unicode();
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF))
            out += char(u);
        else if (u == u'’')
            out += '\x92';
        else
            qFatal("caractère hors du banc d'essai: U+%04X", unsigned(u));
    }
    return out;
}

/// The inverse of enOctets.
inline QString depuisOctets(const QByteArray& octets)
{
    QString out;
    out.reserve(octets.size());
    for (char b : octets)
        out += b == '\x92' ? QChar(u'’') : QChar(char16_t(static_cast<unsigned char>(b)));
    return out;
}

/// A file's bytes as the panes hold them: CR LF, a lone LF and a lone CR each make one CR LF.
inline QByteArray finsDeLigneCrLf(const QByteArray& brut)
{
    QByteArray out;
    out.reserve(brut.size() + brut.size() / 16);
    for (qsizetype i = 0; i < brut.size(); ++i) {
        const char c = brut[i];
        if (c == '\r' || c == '\n') {
            out += "\r\n";
            if (c == '\r' && i + 1 < brut.size() && brut[i + 1] == '\n')
                ++i;
        } else {
            out += c;
        }
    }
    return out;
}

/// Lines joined and ended by CR LF, as Windows-1252 bytes.
inline QByteArray fichierCrLf(const QStringList& lignes)
{
    return enOctets(lignes.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
}

/// The lines of an old-list text: a final line break opens no further line.
inline QStringList lignesDe(const QString& texte)
{
    QStringList l = texte.split(QLatin1Char('\n'));
    if (!l.isEmpty() && l.back().isEmpty())
        l.removeLast();
    return l;
}

/// A pane selection: start and length.
struct Sel {
    qsizetype debut = 0;
    qsizetype longueur = 0;
    friend bool operator==(const Sel&, const Sel&) = default;
};

/// The nomenclature text as the pane must hold it, and what a search over it must give.
class Reference {
public:
    explicit Reference(const QByteArray& fichier) : m_octets(finsDeLigneCrLf(fichier)), m_texte(depuisOctets(m_octets)) {}

    const QByteArray& octets() const { return m_octets; }
    const QString& texte() const { return m_texte; }

    /// Letters (not modifier letters such as ˆ) and the digits 0 to 9 make words; superscripts
    /// and fractions do not.
    static bool estCaractereDeMot(QChar c)
    {
        return (c.isLetter() && c.category() != QChar::Letter_Modifier) || (c >= u'0' && c <= u'9');
    }

    /// First occurrence of `aiguille` at or after `depuis`, or -1.
    qsizetype trouver(const QString& aiguille, qsizetype depuis, bool mot, bool casse) const
    {
        const Qt::CaseSensitivity cs = casse ? Qt::CaseSensitive : Qt::CaseInsensitive;
        for (qsizetype p = depuis; (p = m_texte.indexOf(aiguille, p, cs)) >= 0; ++p) {
            const qsizetype fin = p + aiguille.size();
            const bool bordGauche = p == 0 || !estCaractereDeMot(m_texte[p - 1]);
            const bool bordDroit = fin == m_texte.size() || !estCaractereDeMot(m_texte[fin]);
            if (!mot || (bordGauche && bordDroit))
                return p;
        }
        return -1;
    }

    /// The line that holds position `q`, from its first character to the next line's start.
    Sel ligne(qsizetype q) const
    {
        const qsizetype debut = q == 0 ? 0 : m_texte.lastIndexOf(QLatin1Char('\n'), q - 1) + 1;
        const qsizetype saut = m_texte.indexOf(QLatin1Char('\n'), q);
        const qsizetype fin = saut < 0 ? m_texte.size() : saut + 1;
        return {debut, fin - debut};
    }

    /// Where one search step leaves the selection, or nothing when it finds nothing.
    std::optional<Sel> etape(Sel actuelle, const QString& aiguille, bool mot, bool casse, bool ligneEntiere) const
    {
        const qsizetype a = actuelle.longueur != 0 ? actuelle.debut + actuelle.longueur : 0;
        const qsizetype p = trouver(aiguille, a, mot, casse);
        if (p < 0)
            return std::nullopt;
        return ligneEntiere ? ligne(p + aiguille.size()) : Sel{p, aiguille.size()};
    }

    /// The status bar's text for a selection: line and column of its end, its start.
    QString lecture(Sel s) const
    {
        const qsizetype e = s.debut + s.longueur;
        const qsizetype ligne = m_texte.left(e).count(QLatin1Char('\n')) + 1;
        const qsizetype debutLigne = e == 0 ? 0 : m_texte.lastIndexOf(QLatin1Char('\n'), e - 1) + 1;
        return QStringLiteral("Ligne %1 : Colonne %2 : Caractère %3").arg(ligne).arg(e - debutLigne + 1).arg(s.debut);
    }

private:
    QByteArray m_octets;
    QString m_texte;
};

/// The options the settings file gives the window at start-up.
struct Options {
    bool mot = false;
    bool casse = false;
    bool ligne = false;
    bool clip = false;
};

inline bool ecrireFichier(const QString& chemin, const QByteArray& octets)
{
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

/// One window on its own folder: CCAM.TXT, GYNECO.TXT and the settings file live there, and
/// the folder is the current directory while the window exists.
class Fenetre {
public:
    Fenetre(const QByteArray& ccam, const QByteArray& gyneco, Options o = {})
        : m_ancien(QDir::currentPath())
    {
        m_pret = m_dossier.isValid() && QDir::setCurrent(m_dossier.path())
                 && ecrireFichier(QStringLiteral("CCAM.TXT"), ccam) && ecrireFichier(QStringLiteral("GYNECO.TXT"), gyneco);
        const auto b = [](bool v) { return v ? "1" : "0"; };
        const QByteArray ini = QByteArray("[OPTIONS]\r\nWORD=") + b(o.mot) + "\r\nMATCH=" + b(o.casse)
                               + "\r\nLIGNE=" + b(o.ligne) + "\r\nAUTOCLIP=" + b(o.clip) + "\r\n";
        m_pret = m_pret && ecrireFichier(m_dossier.filePath(QStringLiteral("vantori.ini")), ini);
        if (m_pret)
            w = std::make_unique<TForm1>(plateforme, m_dossier.filePath(QStringLiteral("vantori.ini")));
    }
    ~Fenetre()
    {
        w.reset();
        QDir::setCurrent(m_ancien);
    }
    Fenetre(const Fenetre&) = delete;
    Fenetre& operator=(const Fenetre&) = delete;

    /// Shows the window and waits until it is active.
    [[nodiscard]] bool montrer()
    {
        if (!m_pret)
            return false;
        w->show();
        w->activateWindow();
        return QTest::qWaitForWindowActive(w.get());
    }

    QString chemin(const QString& nom) const { return m_dossier.filePath(nom); }

    QWidget* vue() const { return w->RichEdit1->widget(); }
    Sel selection() const { return {w->RichEdit1->selectionStart(), w->RichEdit1->selectionLength()}; }
    /// How far the pane is scrolled along `sens`, in the scroll bar's units (0: at the start).
    int defilement(Qt::Orientation sens) const
    {
        const auto* zone = static_cast<QAbstractScrollArea*>(vue());
        return (sens == Qt::Vertical ? zone->verticalScrollBar() : zone->horizontalScrollBar())->value();
    }

    /// Gives the keyboard focus to `cible` and waits until it has it.
    [[nodiscard]] static bool focaliser(QWidget* cible)
    {
        cible->setFocus(Qt::OtherFocusReason);
        return QTest::qWaitFor([cible] { return cible->hasFocus(); }, 2000);
    }

    /// Opens the menu `nomMenu` from the menu bar with the mouse and clicks its item `action`.
    [[nodiscard]] bool choisir(const char* nomMenu, QAction* action)
    {
        QMenuBar* barre = w->menuBar();
        QMenu* menu = barre->findChild<QMenu*>(QString::fromLatin1(nomMenu));
        if (!menu || !menu->actions().contains(action))
            return false;
        QTest::mouseClick(barre, Qt::LeftButton, {}, barre->actionGeometry(menu->menuAction()).center());
        if (!QTest::qWaitForWindowExposed(menu))
            return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
        return QTest::qWaitFor([menu] { return !menu->isVisible(); }, 2000);
    }

    /// The position in the old list where line `n` starts (the text's end past the last line).
    qsizetype debutLigneListe(int n) const
    {
        const QStringList l = w->Memo1->rawText().split(QLatin1Char('\n'));
        qsizetype p = 0;
        for (int i = 0; i < n && i < l.size(); ++i)
            p += l[i].size() + 1;
        return qMin(p, w->Memo1->rawText().size());
    }

    FakePlatform plateforme;
    std::unique_ptr<TForm1> w;

private:
    QString m_ancien;
    QTemporaryDir m_dossier;
    bool m_pret = false;
};

} // namespace banc

namespace QTest {
template <>
inline char* toString(const banc::Sel& s)
{
    return qstrdup(QByteArray("Sel(" + QByteArray::number(s.debut) + ", " + QByteArray::number(s.longueur) + ")").constData());
}
} // namespace QTest

/// The entry of a window test: a private runtime folder for Qt, then the application object,
/// which does not quit when a test closes its window.
#define VANTORI_FENETRE_MAIN(Classe)                                                      \
    int main(int argc, char** argv)                                                       \
    {                                                                                     \
        QTemporaryDir execution;                                                          \
        QFile::setPermissions(execution.path(),                                           \
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);    \
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(execution.path()));                  \
        QApplication app(argc, argv);                                                     \
        app.setQuitOnLastWindowClosed(false);                                             \
        Classe essai;                                                                     \
        QTEST_SET_MAIN_SOURCE_PATH                                                        \
        return QTest::qExec(&essai, argc, argv);                                          \
    }
