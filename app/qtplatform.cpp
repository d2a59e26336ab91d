#include "qtplatform.h"

#include "constants.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMessageBox>
#include <QSettings>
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

QtPlatform::QtPlatform() {
    // Qt's file dialog keeps its history in the user-scope settings of "QtProject" each time one
    // is destroyed: the program writes no file but its own settings file, so that scope points
    // into a folder that cannot exist, below a file, and its writes fail silently.
    const QString nulle = QStringLiteral("/dev/null/vantori");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nulle);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nulle);
}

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
    // A dialog of its own for each command (a reused one can leave its completion pop-up over
    // the window); the name kept from the last choice carries over.
    QFileDialog dialog(owner);
    dialog.setObjectName(QStringLiteral("OpenDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name is returned without being looked up, whether the file exists or not.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setSizeGripEnabled(true);
    dialog.setWindowTitle(state.title);
    if (!state.fileName.isEmpty())
        dialog.selectFile(state.fileName);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QStringList chosen = dialog.selectedFiles();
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
