#include "qtplateforme.h"

#include "constantes.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QUrl>

#ifdef VANTORI_HAVE_CANBERRA
#include <canberra.h>
#endif

// The desktop's own alert sound through the freedesktop sound theme; the X bell (silent on
// most desktops) only where no sound context can be had.
struct QtPlateforme::Son {
#ifdef VANTORI_HAVE_CANBERRA
    ca_context* contexte = nullptr;
    Son()
    {
        if (ca_context_create(&contexte) != CA_SUCCESS)
            contexte = nullptr;
        else
            ca_context_change_props(contexte, CA_PROP_APPLICATION_NAME, "Vantori", nullptr);
    }
    ~Son()
    {
        if (contexte)
            ca_context_destroy(contexte);
    }
    bool jouer()
    {
        return contexte
               && ca_context_play(contexte, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                                  "Recherche sans résultat", nullptr)
                      == CA_SUCCESS;
    }
#else
    bool jouer() { return false; }
#endif
};

QtPlateforme::QtPlateforme() = default;
QtPlateforme::~QtPlateforme() = default;

namespace {

void montrerBoite(QWidget* owner, QMessageBox::Icon icon, const QString& caption,
                  const QString& text)
{
    // Centred on the screen, yet modal to the whole program like the window's own boxes.
    Q_UNUSED(owner);
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void QtPlateforme::notice(QWidget* owner, const QString& text)
{
    montrerBoite(owner, QMessageBox::NoIcon, constantes::kTitreApplication, text);
}

void QtPlateforme::error(QWidget* owner, const QString& text)
{
    montrerBoite(owner, QMessageBox::Critical, constantes::kTitreApplication, text);
}

void QtPlateforme::information(QWidget* owner, const QString& caption, const QString& text)
{
    montrerBoite(owner, QMessageBox::Information, caption, text);
}

bool QtPlateforme::openFile(QWidget* owner, OpenDialogState& state)
{
    if (!m_dialog) {
        m_dialog = new QFileDialog(owner);
        m_dialog->setObjectName(QStringLiteral("OpenDialog1"));
        m_dialog->setAcceptMode(QFileDialog::AcceptOpen);
        // A typed name is returned without being looked up, whether the file exists or not.
        m_dialog->setFileMode(QFileDialog::AnyFile);
        m_dialog->setSizeGripEnabled(true);
    }
    m_dialog->setWindowTitle(state.title);
    if (!state.fileName.isEmpty())
        m_dialog->selectFile(state.fileName);
    if (m_dialog->exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = m_dialog->selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    state.fileName = chosen.first();
    return true;
}

void QtPlateforme::beep()
{
    if (!m_son)
        m_son = std::make_unique<Son>();
    if (!m_son->jouer())
        QApplication::beep();
}

void QtPlateforme::setClipboardText(const QString& text)
{
    QGuiApplication::clipboard()->setText(text);
}

void QtPlateforme::openUrl(const QString& url)
{
    // Starts the desktop's handler detached; its outcome is of no interest here.
    QDesktopServices::openUrl(QUrl(url));
}

void QtPlateforme::quit()
{
    // Ends the event loop without closing the window, so nothing is stored.
    QCoreApplication::exit(0);
}
