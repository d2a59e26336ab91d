#pragma once

#include "ccam/actcard.h"

#include <QTextBrowser>

#include <functional>

class QMenu;

/// The act's card as a widget: a read-only text that lays out the card's lines (the title in
/// bold, the tariff cells aligned on tab stops, the cited codes as links) and offers « Copier la
/// fiche » in its own menu. Its document's plain text is the card's plain text, which is what the
/// accessibility tree reads.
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

    /// Called with the code of a link the user clicked.
    void setLinkHandler(std::function<void(const QString& code)> handler) {
        m_onLink = std::move(handler);
    }
    /// Called with the card's plain text by « Copier la fiche ».
    void setCopyHandler(std::function<void(const QString& text)> handler) {
        m_onCopy = std::move(handler);
    }

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void layOut();

    actcard::Card m_card;
    QMenu* m_menu = nullptr;
    std::function<void(const QString&)> m_onLink;
    std::function<void(const QString&)> m_onCopy;
};
