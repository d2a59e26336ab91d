#pragma once

#include "pane.h"

#include <QPlainTextEdit>

/// The nomenclature pane played by a read-only, non-wrapping QPlainTextEdit. Positions are
/// mapped through the buffer's line index: the widget counts a line break as one.
class PaneTexte : public QPlainTextEdit, public NomenclaturePane {
public:
    explicit PaneTexte(QWidget* parent = nullptr);

    QWidget* widget() override { return this; }
    void setText(TextBuffer text) override;
    const TextBuffer& text() const override { return m_text; }
    qsizetype selectionStart() const override;
    qsizetype selectionLength() const override;
    void setSelection(qsizetype start, qsizetype length) override;
    void scrollToCaret() override { ensureCursorVisible(); }
    void giveFocus() override { setFocus(Qt::OtherFocusReason); }

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    qsizetype toWidget(qsizetype pos) const;
    qsizetype fromWidget(qsizetype pos) const;
    void showSelection(bool shown);

    TextBuffer m_text;
    QColor m_highlight;
    QColor m_highlightedText;
};
