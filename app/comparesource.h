#pragma once

#include <QByteArray>
#include <QString>

class NomenclaturePane;

/// What the comparison report reads from the main window, and the one thing it asks of it:
/// the two texts compared, their files' names, the pane it selects an act's row in.
class CompareSource {
public:
    virtual ~CompareSource() = default;

    /// The old list as its file was read, before any review (Windows-1252 bytes).
    virtual QByteArray oldListAsLoaded() const = 0;
    /// The old list as the pane holds it now (Windows-1252 bytes).
    virtual QByteArray oldListNow() const = 0;
    /// The nomenclature pane: its text is the new edition compared.
    virtual NomenclaturePane& nomenclaturePane() = 0;
    /// The full paths of the two files last opened.
    virtual QString oldListPath() const = 0;
    virtual QString nomenclaturePath() const = 0;
    /// Brings the main window forward with `code` in its search box and the pane focused.
    virtual void showInNomenclature(const QString& code) = 0;
    /// True while the main window stays above the others (« Toujours en Avant »).
    virtual bool staysOnTop() const = 0;
};
