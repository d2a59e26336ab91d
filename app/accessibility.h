#pragma once

#include <QAccessibleWidget>
#include <QWidgetList>

#include <functional>

class QString;

/// What assistive technology reads of the windows, beyond what each widget offers: the order
/// of a container's children, the decorative widgets left out of the tree, the report as a
/// window, the act's card as read-only text; and the announcements.
namespace accessibility {

/// Makes Qt's accessibility layer use this program's interfaces (once per process).
void install();

/// Marks `widget` as decoration (a line drawn between controls): its container leaves it out.
void markDecorative(QWidget* widget);

/// Gives `text` to the screen reader: it becomes the accessible description of `target` (the
/// control with the focus), with its change event even when the text is the same as before.
/// Qt 6.4's Linux bridge carries description changes but no announcement; readers speak the
/// description of the focused object when it changes. The control's own description comes
/// back once the focus leaves it.
void announce(QWidget* target, const QString& text);
/// Announces `text` on the control of `window` that has the focus, else on `fallback`.
void announceInWindow(const QWidget* window, QWidget* fallback, const QString& text);

/// A widget's interface whose children are the ones `children` lists, in that order: the
/// widgets left out are decorative, the order is the one the eye reads.
class ListedChildren : public QAccessibleWidget {
public:
    using Children = std::function<QWidgetList(QWidget*)>;
    ListedChildren(QWidget* widget, QAccessible::Role role, Children children);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QWidgetList children() const;
    Children m_children;
};

} // namespace accessibility
