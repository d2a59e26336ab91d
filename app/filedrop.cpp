/*
 * Filters the drag events of a window and its upper pane, takes those that carry exactly one local
 * file, and at the drop hands its path to the callback with a flag telling which of the two
 * received it.
 */
#include "filedrop.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace {

// The one local file a drag carries, or an empty name.
QString droppedFile(const QMimeData* data) {
    if (!data || !data->hasUrls() || data->urls().size() != 1)
        return {};
    const QUrl url = data->urls().front();
    return url.isLocalFile() ? url.toLocalFile() : QString();
}

} // namespace

FileDrop::FileDrop(QWidget* window, QWidget* upper, std::function<void(const QString&, bool)> open)
    : QObject(window), m_window(window), m_upper(upper), m_open(std::move(open)) {
    window->setAcceptDrops(true);
    window->installEventFilter(this);
    upper->installEventFilter(this);
}

bool FileDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop)
        return QObject::eventFilter(watched, event);
    // Drag-enter and drag-move events derive from QDropEvent, so one cast serves all three types.
    auto* drop = static_cast<QDropEvent*>(event);
    const QString file = droppedFile(drop->mimeData());
    if (file.isEmpty())
        return QObject::eventFilter(watched, event); // text dragged into the old list stays text
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    // Enter and move are accepted as well, since Qt delivers no drop otherwise; the file opens at
    // the drop alone.
    if (type == QEvent::Drop)
        m_open(file, watched == m_upper);
    return true;
}
