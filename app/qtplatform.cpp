#include "qtplatform.h"

#include "constants.h"
#include "system/os.h"

#include <QApplication>
#include <QClipboard>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QScreen>
#include <QSettings>
#include <QUrl>
#include <QWindow>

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
    const QString nowhere = QStringLiteral("/dev/null/vantori");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, nowhere);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, nowhere);
}

QtPlatform::~QtPlatform() = default;

namespace {

// A message box that stacks above its owner (a stay-on-top window included) and stands in the
// middle of the owner's screen. Qt gives a box its final size only as it is shown, and places
// it by a guessed frame: it is centred again then, and once more when the window manager has
// framed it.
class CentredBox : public QMessageBox {
public:
    CentredBox(QWidget* owner, Icon icon, const QString& caption, const QString& text)
        : QMessageBox(icon, caption, text, QMessageBox::Ok, owner), m_owner(owner) {
        setWindowModality(Qt::ApplicationModal);
        setTextFormat(Qt::PlainText);
    }

protected:
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        centre();
        if (QWindow* handle = windowHandle())
            handle->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && watched == windowHandle() &&
            windowHandle()->isExposed()) {
            watched->removeEventFilter(this);
            centre();
        }
        return QMessageBox::eventFilter(watched, event);
    }

private:
    void centre() {
        QScreen* screen = m_owner ? m_owner->screen() : QGuiApplication::primaryScreen();
        if (!screen)
            return;
        // The box's own frame once it has one, else the owner's, which the same window
        // manager draws.
        QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        if (frame.isNull() && m_owner && m_owner->windowHandle())
            frame = m_owner->windowHandle()->frameMargins();
        const QSize outer = size().grownBy(frame);
        const QRect area = screen->availableGeometry();
        move(area.x() + (area.width() - outer.width()) / 2,
             area.y() + (area.height() - outer.height()) / 2);
    }

    QWidget* m_owner;
};

void showBox(QWidget* owner, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    CentredBox box(owner, icon, caption, text);
    box.exec();
}

// The file dialog's sizes and dates in French whatever the user's locale: Qt's file model
// formats them with the system locale, taken from the environment, which the rest of the
// program does not follow.
class FrenchFileFormats : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || (index.column() != 1 && index.column() != 3))
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        if (index.column() == 1)
            return files->isDir(source) ? QIdentityProxyModel::data(index, role)
                                        : QVariant(m_french.formattedDataSize(files->size(source)));
        return m_french.toString(files->lastModified(source), QLocale::ShortFormat);
    }

private:
    const QLocale m_french{QLocale::French, QLocale::France};
};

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
    dialog.setProxyModel(new FrenchFileFormats(&dialog));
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
    dialog.setProxyModel(new FrenchFileFormats(&dialog));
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
    // The system's own alert call where it has one (Windows), with the sound type of a search.
    if (os::systemBeep(constants::kSearchSoundType))
        return;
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
