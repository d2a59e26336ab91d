#include "readnotice.h"

#include "sheets/readprogress.h"

#include <QFileInfo>
#include <QLabel>

#include <algorithm>

namespace {

// How often the figure follows the read: often enough to be seen moving, seldom enough to cost
// the window nothing.
constexpr int kTickMs = 100;

} // namespace

ReadNotice::ReadNotice(QLabel* panel, QObject* parent) : QObject(parent), m_panel(panel) {
    m_tick.setInterval(kTickMs);
    connect(&m_tick, &QTimer::timeout, this, &ReadNotice::show);
}

QString ReadNotice::text(const QString& fileName, int percent) {
    // A no-break space before the sign, as French writes it, so that the figure never stands
    // alone.
    return QStringLiteral("Lecture de %1… %2\u00A0%")
        .arg(QFileInfo(fileName).fileName())
        .arg(percent);
}

void ReadNotice::begin(const QObject* reader, const QString& fileName,
                       const sheets::ReadProgress& progress) {
    end(reader);
    m_reads.push_back({reader, fileName, &progress});
    m_tick.start();
    show();
}

void ReadNotice::end(const QObject* reader) {
    const auto it = std::find_if(m_reads.begin(), m_reads.end(),
                                 [reader](const Read& r) { return r.reader == reader; });
    if (it == m_reads.end())
        return;
    m_reads.erase(it);
    show();
}

void ReadNotice::show() {
    const bool showing = !m_shown.isEmpty();
    // What set the panel while the notice showed (the caret's readout) is what comes back.
    if (!showing || m_panel->text() != m_shown)
        m_before = m_panel->text();
    if (m_reads.empty()) {
        m_tick.stop();
        if (showing && m_panel->text() == m_shown)
            m_panel->setText(m_before);
        m_shown.clear();
        return;
    }
    const Read& last = m_reads.back();
    m_shown = text(last.name, last.progress->percent());
    if (m_panel->text() != m_shown)
        m_panel->setText(m_shown);
}
