#include "accessibility.h"

#include "actcardaccessible.h"
#include "actcardview.h"
#include "panesplitter.h"

#include <QAccessible>
#include <QApplication>
#include <QDockWidget>
#include <QPointer>
#include <QSizeGrip>
#include <QStatusBar>
#include <QToolBar>

namespace accessibility {

namespace {

// A widget marked so is decoration (a separator line drawn by a frame): left out of the tree.
constexpr char kDecorative[] = "vantoriDecorative";

bool shown(const QWidget* w) {
    return !w->isWindow() && !w->isHidden() && !w->property(kDecorative).toBool();
}

QWidgetList directChildren(QWidget* parent) {
    QWidgetList list;
    for (QObject* o : parent->children())
        if (o->isWidgetType())
            list << static_cast<QWidget*>(o);
    return list;
}

// The splitter's panes in their order, top first; the bars between them are no content.
QWidgetList splitterPanes(QWidget* w) {
    auto* splitter = static_cast<QSplitter*>(w);
    QWidgetList list;
    for (int i = 0; i < splitter->count(); ++i)
        if (QWidget* pane = splitter->widget(i); shown(pane))
            list << pane;
    return list;
}

// The status bar's sections; the size grip is only for the mouse.
QWidgetList statusSections(QWidget* w) {
    QWidgetList list;
    for (QWidget* c : directChildren(w))
        if (shown(c) && !qobject_cast<QSizeGrip*>(c))
            list << c;
    return list;
}

// The tool bar's controls that show, without its decoration and its hidden overflow button.
QWidgetList toolBarControls(QWidget* w) {
    QWidgetList list;
    for (QWidget* c : directChildren(w))
        if (shown(c))
            list << c;
    return list;
}

// A band of the main window: its one widget (the band's empty title bar is decoration).
QWidgetList bandContent(QWidget* w) {
    QWidgetList list;
    if (QWidget* content = static_cast<QDockWidget*>(w)->widget())
        list << content;
    return list;
}

QAccessibleInterface* createInterface(const QString& className, QObject* object) {
    if (!object || !object->isWidgetType())
        return nullptr;
    auto* w = static_cast<QWidget*>(object);
    if (className == QLatin1String("PaneSplitter"))
        return new ListedChildren(w, QAccessible::Splitter, splitterPanes);
    if (className == QLatin1String("QStatusBar"))
        return new ListedChildren(w, QAccessible::StatusBar, statusSections);
    if (className == QLatin1String("QToolBar"))
        return new ListedChildren(w, QAccessible::ToolBar, toolBarControls);
    if (className == QLatin1String("QDockWidget"))
        return new ListedChildren(w, QAccessible::Pane, bandContent);
    // A window of its own, which readers announce when it opens (a plain widget is a filler).
    if (className == QLatin1String("CompareWindow"))
        return new QAccessibleWidget(w, QAccessible::Window);
    if (className == QLatin1String("ActCardView"))
        if (auto* card = qobject_cast<ActCardView*>(object))
            return new ActCardAccessible(card);
    return nullptr;
}

// The control whose description carries the last announcement, and its own description.
class Announcement : public QObject {
public:
    Announcement() : QObject(qApp) {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget*) {
            if (old && old == m_target)
                restore();
        });
    }

    void give(QWidget* target, const QString& text) {
        if (target != m_target)
            restore();
        if (!m_target) {
            m_target = target;
            m_own = target->accessibleDescription();
        }
        if (target->accessibleDescription() != text) {
            target->setAccessibleDescription(text);
        } else {
            QAccessibleEvent event(target, QAccessible::DescriptionChanged);
            QAccessible::updateAccessibility(&event);
        }
    }

private:
    void restore() {
        if (m_target)
            m_target->setAccessibleDescription(m_own);
        m_target = nullptr;
        m_own.clear();
    }

    QPointer<QWidget> m_target;
    QString m_own;
};

} // namespace

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(createInterface);
        return true;
    }();
    Q_UNUSED(installed);
}

void markDecorative(QWidget* widget) {
    widget->setProperty(kDecorative, true);
}

void announce(QWidget* target, const QString& text) {
    if (!target)
        return;
    static QPointer<Announcement> announcement;
    if (!announcement)
        announcement = new Announcement;
    announcement->give(target, text);
}

void announceInWindow(const QWidget* window, QWidget* fallback, const QString& text) {
    QWidget* target = QApplication::focusWidget();
    announce(target && target->window() == window ? target : fallback, text);
}

ListedChildren::ListedChildren(QWidget* widget, QAccessible::Role role, Children children)
    : QAccessibleWidget(widget, role), m_children(std::move(children)) {}

QWidgetList ListedChildren::children() const {
    return m_children(widget());
}

int ListedChildren::childCount() const {
    return int(children().size());
}

QAccessibleInterface* ListedChildren::child(int index) const {
    const QWidgetList list = children();
    if (index < 0 || index >= list.size())
        return nullptr;
    return QAccessible::queryAccessibleInterface(list.at(index));
}

int ListedChildren::indexOfChild(const QAccessibleInterface* child) const {
    if (!child || !child->object() || !child->object()->isWidgetType())
        return -1;
    return int(children().indexOf(static_cast<QWidget*>(child->object())));
}

} // namespace accessibility
