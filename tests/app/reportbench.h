#pragma once

// What the report's window tests share: the table's cells, Ctrl+R as the user presses it, the
// act's own line found with a plain byte search.

#include "Unit1.h"
#include "comparewindow.h"
#include "view/pane.h"
#include "windowbench.h"

#include <QLineEdit>
#include <QTableView>

namespace reporttest {

// The table's text at a view row and column.
inline QString cell(const CompareWindow& report, int row, compare::Column column) {
    return report.table->model()->index(row, column).data().toString();
}

inline int rows(const CompareWindow& report) {
    return report.table->model()->rowCount();
}

// Opens the report with Ctrl+R from the search box, as the user does, and waits for it.
inline CompareWindow* openReport(windowtest::WindowBench& b) {
    b.window->activateWindow();
    if (!QTest::qWaitForWindowActive(b.window.get()) ||
        !windowtest::WindowBench::giveFocus(b.window->Edit1))
        return nullptr;
    QTest::keyClick(b.window->Edit1, Qt::Key_R, Qt::ControlModifier);
    CompareWindow* report = b.window->compareWindow;
    if (!report || !QTest::qWaitForWindowExposed(report))
        return nullptr;
    return report;
}

// Where the act line of `code` starts in the pane's bytes, found with a plain byte search.
inline qsizetype ownLine(const TForm1& w, const QByteArray& code) {
    const QByteArray& text = w.RichEdit1->text().bytes();
    if (text.startsWith(code + '\t'))
        return 0;
    const qsizetype at = text.indexOf("\r\n" + code + '\t');
    return at < 0 ? -1 : at + 2;
}

} // namespace reporttest
