#include "actcardview.h"

#include "accessibility.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace {

constexpr char kLinkScheme[] = "acte:";

// Pixels between two aligned columns of the tariff lines.
constexpr qreal kColumnGap = 18;

// The tariff lines' cells are aligned on tab stops measured on the widest cell of each column
// (the column headings in bold).
QList<QTextOption::Tab> columnTabs(const actcard::Card& card, const QFont& font) {
    using actcard::Style;
    QFont bold = font;
    bold.setBold(true);
    const QFontMetricsF plain(font);
    const QFontMetricsF heading(bold);
    std::vector<qreal> widths;
    for (const actcard::Line& line : card.lines) {
        if (line.style != Style::Tariff && line.style != Style::Columns)
            continue;
        const QFontMetricsF& metrics = line.style == Style::Columns ? heading : plain;
        const QStringList cells = line.text.split(u'\t');
        widths.resize(std::max<std::size_t>(widths.size(), std::size_t(cells.size())), 0);
        for (qsizetype i = 0; i < cells.size(); ++i)
            widths[std::size_t(i)] =
                std::max(widths[std::size_t(i)], metrics.horizontalAdvance(cells[i]));
    }
    QList<QTextOption::Tab> tabs;
    qreal x = 0;
    for (std::size_t i = 0; i + 1 < widths.size(); ++i) {
        x += widths[i] + kColumnGap;
        tabs << QTextOption::Tab(x, QTextOption::LeftTab);
    }
    return tabs;
}

} // namespace

ActCardView::ActCardView(QWidget* parent) : QTextBrowser(parent) {
    setObjectName(QStringLiteral("FicheActe"));
    setAccessibleName(QStringLiteral("Fiche de l'acte"));
    setOpenLinks(false);
    // A caret the arrow keys move, as a reader reads line by line and word by word.
    setTextInteractionFlags(Qt::TextBrowserInteraction | Qt::TextSelectableByKeyboard);
    setOpenExternalLinks(false);
    // Tab moves through the window, as from every other control.
    setTabChangesFocus(true);
    setFrameShape(QFrame::StyledPanel);
    document()->setDocumentMargin(4);
    document()->setUndoRedoEnabled(false);
    // The link the caret comes onto, by Ctrl+Tab or the arrow keys, is read out.
    connect(this, &QTextEdit::cursorPositionChanged, this, [this] { announceLinkAtCaret(); });
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        const QString href = url.toString();
        if (m_onLink && href.startsWith(QLatin1String(kLinkScheme)))
            m_onLink(href.mid(int(qstrlen(kLinkScheme))));
    });
    m_menu = new QMenu(this);
    m_menu->setObjectName(QStringLiteral("FicheActeMenu"));
    QAction* copy = m_menu->addAction(QStringLiteral("Copier la fiche"));
    copy->setObjectName(QStringLiteral("CopierFiche"));
    connect(copy, &QAction::triggered, this, [this] {
        if (m_onCopy && !m_card.isEmpty())
            m_onCopy(m_card.plainText());
    });
}

void ActCardView::showCard(const actcard::Card& card) {
    m_card = card;
    layOut();
    m_linkAtCaret.clear();
    // Read out only where the reader is: a card that follows the pane's caret stays silent.
    if (hasFocus())
        accessibility::announce(this, card.isEmpty() ? QStringLiteral("Fiche vide")
                                                     : card.lines.front().text);
}

QList<std::pair<int, int>> ActCardView::linkRanges() const {
    QList<std::pair<int, int>> links;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            if (f.isValid() && f.charFormat().isAnchor())
                links.append({f.position(), f.position() + f.length()});
        }
    return links;
}

QString ActCardView::linkAtCaret() const {
    const QTextCursor c = textCursor();
    const int at = c.selectionStart();
    for (const auto& [start, end] : linkRanges())
        if (at >= start && at < end && c.selectionEnd() <= end) {
            QTextCursor inside(document());
            inside.setPosition(start + 1);
            const QString href = inside.charFormat().anchorHref();
            if (href.startsWith(QLatin1String(kLinkScheme)))
                return href.mid(int(qstrlen(kLinkScheme)));
        }
    return QString();
}

bool ActCardView::selectLink(bool next) {
    const QList<std::pair<int, int>> links = linkRanges();
    if (links.isEmpty())
        return false;
    const QTextCursor c = textCursor();
    qsizetype chosen = -1;
    if (next) {
        for (qsizetype i = 0; i < links.size() && chosen < 0; ++i)
            if (links[i].first >= c.selectionEnd())
                chosen = i;
        if (chosen < 0)
            chosen = 0;
    } else {
        for (qsizetype i = links.size() - 1; i >= 0 && chosen < 0; --i)
            if (links[i].second <= c.selectionStart())
                chosen = i;
        if (chosen < 0)
            chosen = links.size() - 1;
    }
    QTextCursor select(document());
    select.setPosition(links[chosen].first);
    select.setPosition(links[chosen].second, QTextCursor::KeepAnchor);
    m_linkAtCaret.clear(); // read out even when it is the same link again
    setTextCursor(select);
    announceLinkAtCaret();
    return true;
}

void ActCardView::announceLinkAtCaret() {
    const QString code = linkAtCaret();
    const bool same = code == m_linkAtCaret;
    m_linkAtCaret = code;
    if (same || code.isEmpty() || !hasFocus())
        return;
    const QList<std::pair<int, int>> links = linkRanges();
    const int at = textCursor().selectionStart();
    qsizetype rank = 0;
    while (rank < links.size() && links[rank].second <= at)
        ++rank;
    accessibility::announce(
        this, QStringLiteral("Lien %1, %2 sur %3").arg(code).arg(rank + 1).arg(links.size()));
}

bool ActCardView::takesKey(const QKeyEvent* event) const {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool ctrlTab = (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
                         event->modifiers().testFlag(Qt::ControlModifier);
    return ctrlTab || (enter && !linkAtCaret().isEmpty());
}

bool ActCardView::focusNextPrevChild(bool next) {
    return QTextEdit::focusNextPrevChild(next);
}

void ActCardView::keyPressEvent(QKeyEvent* event) {
    const bool ctrlTab = (event->key() == Qt::Key_Tab || event->key() == Qt::Key_Backtab) &&
                         event->modifiers().testFlag(Qt::ControlModifier);
    if (ctrlTab) {
        const bool back =
            event->key() == Qt::Key_Backtab || event->modifiers().testFlag(Qt::ShiftModifier);
        if (!selectLink(!back))
            accessibility::announce(this, QStringLiteral("Aucun lien dans la fiche"));
        event->accept();
        return;
    }
    if (takesKey(event)) {
        const QString code = linkAtCaret();
        event->accept();
        if (m_onLink)
            m_onLink(code);
        return;
    }
    QTextBrowser::keyPressEvent(event);
}

void ActCardView::contextMenuEvent(QContextMenuEvent* event) {
    m_menu->setFont(font());
    m_menu->actions().front()->setEnabled(!m_card.isEmpty());
    m_menu->popup(event->globalPos());
}

void ActCardView::layOut() {
    using actcard::Style;
    QTextDocument* doc = document();
    doc->clear();
    doc->setDefaultFont(font());
    const QList<QTextOption::Tab> tabs = columnTabs(m_card, font());

    QTextCursor c(doc);
    // One layout of the whole card, at the end, rather than one for each piece inserted.
    c.beginEditBlock();
    bool first = true;
    for (const actcard::Line& line : m_card.lines) {
        QTextBlockFormat block;
        QTextCharFormat chars;
        if (line.style == Style::Tariff || line.style == Style::Columns)
            block.setTabPositions(tabs);
        if (line.style == Style::Title || line.style == Style::Columns)
            chars.setFontWeight(QFont::Bold);
        if (line.style == Style::Place || line.style == Style::Edition)
            chars.setForeground(palette().placeholderText());
        if (line.style == Style::Title || line.style == Style::Note || line.style == Style::Place)
            block.setTopMargin(first ? 0 : 2);
        if (first)
            c.setBlockFormat(block);
        else
            c.insertBlock(block);
        first = false;
        qsizetype at = 0;
        for (const actcard::Link& link : line.links) {
            c.insertText(line.text.mid(at, link.start - at), chars);
            QTextCharFormat anchor = chars;
            anchor.setAnchor(true);
            anchor.setAnchorHref(QLatin1String(kLinkScheme) + link.code);
            anchor.setForeground(palette().link());
            anchor.setFontUnderline(true);
            c.insertText(line.text.mid(link.start, link.length), anchor);
            at = link.start + link.length;
        }
        c.insertText(line.text.mid(at), chars);
    }
    c.endEditBlock();
    verticalScrollBar()->setValue(0);
}
