#pragma once

// The real main window for the benchmarks that drive it (they link the window's library).

#include "Unit1.h"
#include "qtplatform.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QWindow>

namespace benchsupport {

/// The real window on the CCAM.TXT the caller wrote in `dir`, beside a one-line GYNECO.TXT, with
/// `dir` its current folder and settings file: the clipboard watch off, shown and exposed, then
/// handed to `use`. False when the old list cannot be written.
template <typename Use> bool onRealWindow(const QTemporaryDir& dir, Use use) {
    QFile list(dir.filePath(QStringLiteral("GYNECO.TXT")));
    if (!list.open(QIODevice::WriteOnly) || list.write("JKHD001\tColposcopie\r\n") <= 0)
        return false;
    list.close();
    QDir::setCurrent(dir.path());
    {
        QtPlatform platform;
        TForm1 form(platform, dir.filePath(QStringLiteral("vantori.ini")));
        form.chk_clip->setChecked(false);
        form.show();
        while (!form.windowHandle()->isExposed())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QCoreApplication::processEvents();
        use(form);
    }
    QDir::setCurrent(QDir::tempPath());
    return true;
}

} // namespace benchsupport
