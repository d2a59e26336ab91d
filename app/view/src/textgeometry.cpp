#include "view/textgeometry.h"

#include "text/cp1252.h"

#include <QFontMetrics>
#include <QFontMetricsF>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Past this many lines with checkpoints the cache starts afresh: a screen never shows that
// many, so only scrolling far away through long lines pays for rebuilding them.
constexpr std::size_t kMaxCachedLines = 256;

TextGeometry::Fixed toFixed(qreal pixels) {
    return TextGeometry::Fixed(std::llround(pixels * qreal(TextGeometry::kUnit)));
}

} // namespace

void TextGeometry::setFont(const QFont& font, QPaintDevice* device) {
    const QFontMetricsF fm(font, device);
    const QFontMetrics fmInt(font, device);
    m_rawFont = QRawFont::fromFont(font);
    const Fixed fallback = std::max<Fixed>(1, toFixed(fm.averageCharWidth()));
    m_maxAdvance = 0;
    m_maxGlyph = 0;
    for (int b = 0; b < 256; ++b) {
        const QChar ch = cp1252::toUnicode(static_cast<unsigned char>(b));
        // Controls have no glyph of their own: they show as the font's missing-glyph box, so
        // that every position of the text keeps a cell the caret and the mouse can reach.
        const bool control = ch.category() == QChar::Other_Control;
        Fixed adv = control ? 0 : toFixed(fm.horizontalAdvance(ch));
        if (adv <= 0)
            adv = fallback;
        quint32 glyph = 0;
        if (!control) {
            const QList<quint32> glyphs = m_rawFont.glyphIndexesForString(QString(ch));
            if (glyphs.size() == 1)
                glyph = glyphs.front();
        }
        m_advance[b] = adv;
        m_glyph[b] = glyph;
        m_maxAdvance = std::max(m_maxAdvance, adv);
        if (b != '\t')
            m_maxGlyph = std::max(m_maxGlyph, adv);
    }
    m_tab = std::max<Fixed>(kUnit, toFixed(kTabColumns * fm.averageCharWidth()));
    m_maxAdvance = std::max(m_maxAdvance, m_tab);
    m_lineHeight = std::max(1, fmInt.lineSpacing());
    m_ascent = fmInt.ascent();
    m_checkpoints.clear();
}

void TextGeometry::setText(const TextBuffer* text) {
    m_text = text;
    m_checkpoints.clear();
}

TextGeometry::Fixed TextGeometry::advanceRun(const char* chars, qsizetype count, Fixed x) const {
    const auto* p = reinterpret_cast<const unsigned char*>(chars);
    for (qsizetype i = 0; i < count; ++i)
        x = advance(x, p[i]);
    return x;
}

const std::vector<TextGeometry::Fixed>& TextGeometry::checkpoints(qsizetype line, Fixed untilX,
                                                                  qsizetype untilColumn) const {
    auto it = m_checkpoints.find(line);
    if (it == m_checkpoints.end()) {
        if (m_checkpoints.size() >= kMaxCachedLines)
            m_checkpoints.clear();
        it = m_checkpoints.emplace(line, std::vector<Fixed>{0}).first;
    }
    std::vector<Fixed>& cps = it->second;
    const qsizetype start = m_text->lineStart(line);
    const qsizetype length = m_text->lineEnd(line) - start;
    const qsizetype untilBlock = untilColumn / kBlock;
    // Checkpoint k holds the x of column k * kBlock; built only as far as a caller has asked.
    while (qsizetype(cps.size()) * kBlock <= length &&
           (cps.back() <= untilX || qsizetype(cps.size()) <= untilBlock)) {
        const qsizetype from = start + qsizetype(cps.size() - 1) * kBlock;
        cps.push_back(advanceRun(m_text->data() + from, kBlock, cps.back()));
    }
    return cps;
}

TextGeometry::Fixed TextGeometry::xOfColumn(qsizetype line, qsizetype column) const {
    if (!m_text || column <= 0)
        return 0;
    const qsizetype start = m_text->lineStart(line);
    column = std::min(column, m_text->lineEnd(line) - start);
    if (column < kBlock)
        return advanceRun(m_text->data() + start, column, 0);
    const auto& cps = checkpoints(line, std::numeric_limits<Fixed>::min(), column);
    const qsizetype k = std::min(column / kBlock, qsizetype(cps.size()) - 1);
    return advanceRun(m_text->data() + start + k * kBlock, column - k * kBlock, cps[size_t(k)]);
}

qsizetype TextGeometry::columnAt(qsizetype line, Fixed x, Fixed* cellX) const {
    Fixed cx = 0;
    qsizetype column = 0;
    if (m_text && x > 0) {
        const qsizetype start = m_text->lineStart(line);
        const qsizetype length = m_text->lineEnd(line) - start;
        if (length > kBlock) {
            const auto& cps = checkpoints(line, x, 0);
            // The last checkpoint at or before x starts the block that holds it.
            const auto k = std::upper_bound(cps.begin(), cps.end(), x) - cps.begin() - 1;
            column = qsizetype(k) * kBlock;
            cx = cps[size_t(k)];
        }
        const auto* p = reinterpret_cast<const unsigned char*>(m_text->data() + start);
        while (column < length) {
            const Fixed next = advance(cx, p[column]);
            if (next > x)
                break;
            cx = next;
            ++column;
        }
    }
    if (cellX)
        *cellX = cx;
    return column;
}

TextGeometry::Fixed TextGeometry::lineWidth(qsizetype line) const {
    if (!m_text)
        return 0;
    const qsizetype start = m_text->lineStart(line);
    const qsizetype length = m_text->lineEnd(line) - start;
    if (length > kBlock && m_checkpoints.count(line))
        return xOfColumn(line, length);
    // A pass over many lines must not fill the checkpoint cache with lines nobody looks at.
    return advanceRun(m_text->data() + start, length, 0);
}
