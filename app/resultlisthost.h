#pragma once

#include "search/search.h"

#include <QString>

class QDockWidget;
class QWidget;
class TextBuffer;

/// What the result list needs of the main window: the text, the search box and its options,
/// a step's selection with its counter, the status bar, the window's keys and Tab order, and
/// where the card's band is.
class ResultListHost {
public:
    virtual ~ResultListHost() = default;

    /// The nomenclature pane's text.
    virtual const TextBuffer& listedText() const = 0;
    /// The search box's text and the options as a search would read them.
    virtual QString listedSearch() const = 0;
    virtual SearchOptions listedOptions() const = 0;
    /// Selects `found` in the pane as a search step that reached it does (the counter shows its
    /// rank); the pane takes the focus when `focusPane`.
    virtual void showStep(const Selection& found, bool focusPane) = 0;
    /// Shows `text` where the counter shows its own.
    virtual void showListStatus(const QString& text) = 0;
    /// Gives `list` the window's key preview and the menus' shortcuts, as the other controls.
    virtual void previewKeysOf(QWidget* list) = 0;
    /// Puts `list` in the Tab order after the nomenclature pane and the card.
    virtual void placeInTabOrder(QWidget* list) = 0;
    /// The card's band, once made.
    virtual QDockWidget* cardBand() const = 0;
};
