#pragma once

#include "compare/reportview.h"
#include "text/textbuffer.h"

#include <QByteArray>
#include <QString>

#include <optional>

/// What the comparison report reads from the main window, and the one thing it asks of it:
/// the two texts compared, their files' names, an act selected in the main window.
class CompareSource {
public:
    virtual ~CompareSource() = default;

    /// The old list as its file was read, before any review (Windows-1252 bytes).
    virtual QByteArray oldListAsLoaded() const = 0;
    /// The old list as the pane holds it now (Windows-1252 bytes).
    virtual QByteArray oldListNow() const = 0;
    /// The nomenclature pane's text: the new edition compared.
    virtual const TextBuffer& nomenclatureText() const = 0;
    /// The full paths of the two files last opened.
    virtual QString oldListPath() const = 0;
    virtual QString nomenclaturePath() const = 0;
    /// Brings the main window forward with `code` in its search box and the pane focused, the
    /// act's row `row` of the pane's text selected (nothing selected without a row).
    virtual void selectAct(const QString& code, std::optional<compare::RowSpan> row) = 0;
    /// True while the main window stays above the others (« Toujours en Avant »).
    virtual bool staysOnTop() const = 0;
};
