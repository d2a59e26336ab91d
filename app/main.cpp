#include "Unit1.h"
#include "qtplatform.h"
#include "system/fileread.h"
#include "system/os.h"

#include <QApplication>
#include <QDir>
#include <QFontDatabase>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char* argv[]) {
    // The installers look for a running copy before they replace or remove its files: marked
    // first, before the seconds Qt may take to start.
    os::markRunningCopy();

    // A native Wayland window can neither be placed, nor kept on top, nor read the clipboard
    // while another program has the focus: run through XWayland unless a platform is chosen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") &&
        !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") && !qEnvironmentVariableIsEmpty("DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "xcb");

    fileread::prepareAddressSpace();
    os::prepareSessionBus();

    // The program reads no arguments, and Qt's own options (-style, -reverse...) must not act:
    // the application object sees the program's name alone.
    int qtArgc = argc > 0 ? 1 : 0;
    char* qtArgv[] = {argc > 0 ? argv[0] : nullptr, nullptr};
    QApplication app(qtArgc, qtArgv);

    // The standard dialogs speak French whatever the user's locale: their captions, and the
    // file types the file dialog names. (Its sizes and dates follow the system locale, which
    // the dialog's own model overrides; the program reads its numbers with its own rules.)
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
    QTranslator qtFrench;
    if (qtFrench.load(QLocale(QLocale::French, QLocale::France), QStringLiteral("qtbase"),
                      QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtFrench);

    // Fonts shipped in the program's folder (the Windows edition's DejaVu Sans, which the
    // report's PDF uses and Windows lacks); none beside an installed Linux program.
    const QDir fonts(QCoreApplication::applicationDirPath() + QStringLiteral("/fonts"));
    for (const QString& name : fonts.entryList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(fonts.filePath(name));

    QtPlatform platform;
    TForm1 Form1(platform);
    Form1.show();
    app.exec();
    return 0;
}
