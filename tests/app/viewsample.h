#pragma once

// What the pane's own tests share: the six-line sample text, positions in it, a shown view and
// pixel checks on its painting.

#include "text/cp1252.h"
#include "view/nomenclatureview.h"

#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QImage>
#include <QMenu>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace viewtest {

// Six lines: tabs, accented letters and Windows-1252 signs, an empty line, a short one.
inline const QString kSample = QStringLiteral("JKHD001\t\tColposcopie avec biopsie\r\n"
                                              "Écho du cœur – 12,50 €\r\n"
                                              "\r\n"
                                              "ab\r\n"
                                              "Ligne quatre assez longue\r\n"
                                              "fin");

inline TextBuffer bufferOf(const QString& text) {
    const auto bytes = cp1252::encode(text);
    Q_ASSERT(bytes);
    return TextBuffer(*bytes);
}

inline const TextBuffer& sample() {
    static const TextBuffer buffer = bufferOf(kSample);
    return buffer;
}

// Position of `column` in `line` of the sample, from the buffer's own line index.
inline qsizetype at(qsizetype line, qsizetype column) {
    return sample().lineStart(line) + column;
}

inline qsizetype endOf(qsizetype line) {
    return sample().lineEnd(line);
}

inline TextBuffer manyLines(int count) {
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("Ligne numéro %1 du texte\r\n").arg(i);
    text += QStringLiteral("dernière");
    return bufferOf(text);
}

// A point well inside the left half of the character at `pos`: a click there lands on `pos`.
inline QPoint pointAt(const NomenclatureView& view, qsizetype pos) {
    const QRect r = view.characterRect(pos);
    return QPoint(r.left() + r.width() / 4, r.center().y());
}

using Keys = QList<int>; // key | modifiers, one entry a press

inline void press(NomenclatureView& view, const Keys& keys) {
    for (int k : keys) {
        const QKeyCombination c = QKeyCombination::fromCombined(k);
        QTest::keyClick(&view, c.key(), c.keyboardModifiers());
    }
}

class ShownView {
public:
    explicit ShownView(TextBuffer text, QSize size = QSize(420, 160)) {
        view.resize(size);
        view.setText(std::move(text));
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
    }
    NomenclatureView view;
};

inline bool imageHasColor(const QImage& image, const QRect& area, QRgb color) {
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) == color)
                return true;
    return false;
}

inline bool imageHasOtherThan(const QImage& image, const QRect& area, QRgb color) {
    const QRect r = area & image.rect();
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (image.pixel(x, y) != color)
                return true;
    return false;
}

} // namespace viewtest
