#pragma once

#include "ccam/actcard.h"

#include <QTextBrowser>

#include <functional>

class QKeyEvent;
class QMenu;

/// The act's card as a widget: a read-only text that lays out the card's lines (the title in
/// bold, the tariff cells aligned on tab stops, the cited codes as links) and offers « Copier la
/// fiche » in its own menu. Its document's plain text is the card's plain text, which is what the
/// accessibility tree reads (ActCardAccessible). From the keyboard, Ctrl+Tab and Ctrl+Shift+Tab
/// select the next and previous link (the reader hears its code), Enter follows the link the
/// caret is on; Tab leaves the card as from every other control.
class ActCardView : public QTextBrowser {
    Q_OBJECT
public:
    explicit ActCardView(QWidget* parent = nullptr);

    /// Shows `card` (an empty card empties the view), scrolled to its top.
    void showCard(const actcard::Card& card);
    /// The card shown.
    const actcard::Card& card() const { return m_card; }
    /// The card's own menu (« Copier la fiche »).
    QMenu* cardMenu() const { return m_menu; }

    /// Selects the next link after the caret (or the previous one), going round; false when the
    /// card has none. The link's code is announced.
    bool selectLink(bool next);
    /// The code of the link the caret or the selection is on, empty when none.
    QString linkAtCaret() const;
    /// True for a key the card takes before the window's key preview: Enter on a link, Ctrl+Tab.
    bool takesKey(const QKeyEvent* event) const;

    /// Called with the code of a link the user clicked or followed with Enter.
    void setLinkHandler(std::function<void(const QString& code)> handler) {
        m_onLink = std::move(handler);
    }
    /// Called with the card's plain text by « Copier la fiche ».
    void setCopyHandler(std::function<void(const QString& text)> handler) {
        m_onCopy = std::move(handler);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    /// Tab and Shift+Tab leave the card, even from a link (a text browser's Tab would go to its
    /// next link instead).
    bool focusNextPrevChild(bool next) override;

private:
    void layOut();
    /// The links' places in the document, in order: [first, second).
    QList<std::pair<int, int>> linkRanges() const;
    /// Reads out the link the caret has come onto, while the card has the focus.
    void announceLinkAtCaret();

    actcard::Card m_card;
    QString m_linkAtCaret; // the link the caret was last on, empty when none
    QMenu* m_menu = nullptr;
    std::function<void(const QString&)> m_onLink;
    std::function<void(const QString&)> m_onCopy;
};
