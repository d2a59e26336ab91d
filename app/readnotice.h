#pragma once

#include <QFileInfo>
#include <QLabel>
#include <QString>

#include "sheets/paneload.h"

/// While a read expected to be long runs, the status bar's panel says what is being read,
/// painted before the read begins: the window cannot paint during it. Once the read is over
/// (or has failed) the panel shows again what it showed, unless the load has set it meanwhile.
class ReadNotice {
public:
    ReadNotice(QLabel* panel, const QString& fileName) : m_panel(panel) {
        if (!panel->isVisible() || !sheets::isSlowToRead(fileName))
            return;
        m_before = panel->text();
        m_notice = QStringLiteral("Lecture de %1…").arg(QFileInfo(fileName).fileName());
        panel->setText(m_notice);
        panel->repaint();
    }
    ~ReadNotice() {
        if (!m_notice.isEmpty() && m_panel->text() == m_notice)
            m_panel->setText(m_before);
    }
    ReadNotice(const ReadNotice&) = delete;
    ReadNotice& operator=(const ReadNotice&) = delete;

private:
    QLabel* m_panel;
    QString m_before;
    QString m_notice;
};
