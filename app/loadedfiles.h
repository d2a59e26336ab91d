#pragma once

#include <QByteArray>
#include <QString>

/// What the main window's panes were last loaded from, which the report and the card read.
struct LoadedFiles {
    /// The full paths of the two files last opened.
    QString nomenclature;
    QString oldList;
    /// The old list as its file was read (Windows-1252, LF line breaks), before any review.
    QByteArray oldListAsLoaded;
};
