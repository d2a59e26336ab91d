#include "qtplatform.h"

#include "constants.h"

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
struct QtPlatform::Sound {
#ifdef VANTORI_HAVE_CANBERRA
    ca_context* context = nullptr;
    Sound() {
        if (ca_context_create(&context) != CA_SUCCESS)
            context = nullptr;
        else
            ca_context_change_props(context, CA_PROP_APPLICATION_NAME, "Vantori", nullptr);
    }
    ~Sound() {
        if (context)
            ca_context_destroy(context);
    }
    bool play() {
        return context &&
               ca_context_play(context, 0, CA_PROP_EVENT_ID, "bell", CA_PROP_EVENT_DESCRIPTION,
                               "Recherche sans résultat", nullptr) == CA_SUCCESS;
    }
#else
    bool play() {
        return false;
    }
#endif
};

QtPlatform::QtPlatform() = default;
QtPlatform::~QtPlatform() = default;

namespace {

void showBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    // Centred on the screen, yet modal to the whole program like the window's own boxes.
    Q_UNUSED(owner);
    QMessageBox box(icon, caption, text, QMessageBox::Ok);
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

} // namespace

void QtPlatform::notice(QWidget* owner, const QString& text) {
    showBox(owner, QMessageBox::NoIcon, constants::kApplicationTitle, text);
}

void QtPlatform::error(QWidget* owner, const QString& text) {
    showBox(owner, QMessageBox::Critical, constants::kApplicationTitle, text);
}

void QtPlatform::information(QWidget* owner, const QString& caption, const QString& text) {
    showBox(owner, QMessageBox::Information, caption, text);
}

bool QtPlatform::openFile(QWidget* owner, OpenDialogState& state) {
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

bool QtPlatform::saveFile(QWidget* owner, const QString& title, const QString& filters,
                          QString& fileName) {
    QFileDialog dialog(owner, title);
    dialog.setObjectName(QStringLiteral("SaveDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(filters.split(QStringLiteral(";;")));
    // A name typed without an extension becomes a CSV file, as the first filter says.
    dialog.setDefaultSuffix(QStringLiteral("csv"));
    if (fileName.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive) &&
        dialog.nameFilters().size() > 1)
        dialog.selectNameFilter(dialog.nameFilters().at(1));
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return false;
    fileName = chosen.first();
    return true;
}

void QtPlatform::beep() {
    if (!m_sound)
        m_sound = std::make_unique<Sound>();
    if (!m_sound->play())
        QApplication::beep();
}

void QtPlatform::setClipboardText(const QString& text) {
    QGuiApplication::clipboard()->setText(text);
}

void QtPlatform::openUrl(const QString& url) {
    // Starts the desktop's handler detached; its outcome is of no interest here.
    QDesktopServices::openUrl(QUrl(url));
}

void QtPlatform::quit() {
    // Ends the event loop without closing the window, so nothing is stored.
    QCoreApplication::exit(0);
}
