#pragma once

#include <QObject>
#include <QString>

#include <functional>

class QWidget;

/// Files dropped on the window: a file dropped on the upper pane (the old list) opens there,
/// anywhere else in the window it opens in the nomenclature pane. One local file at a time;
/// the old list takes the drop instead of inserting the file's name as text.
class FileDrop : public QObject {
public:
    /// `open(path, oldList)` opens the dropped file; installed on `window` and on `upper`.
    FileDrop(QWidget* window, QWidget* upper, std::function<void(const QString&, bool)> open);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_window;
    QWidget* m_upper;
    std::function<void(const QString&, bool)> m_open;
};
