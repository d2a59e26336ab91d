#include "reportlink.h"

#include "Unit1.h"
#include "comparewindow.h"
#include "settings/FonctionsINI.h"
#include "text/cp1252.h"
#include "view/oldlistpane.h"
#include "view/pane.h"

#include <QScreen>

ReportLink::ReportLink(TForm1& main, Platform& platform, const LoadedFiles& files,
                       const OldListPane& list, const NomenclaturePane& pane)
    : m_main(main), m_platform(platform), m_files(files), m_list(list), m_pane(pane) {}

ReportLink::~ReportLink() {
    delete m_window;
}

void ReportLink::open(const QString& ini) {
    if (!m_window) {
        m_window = new CompareWindow(*this, m_platform, m_main);
        m_window->applySettings(
            FonctionsINI::LireINI(QStringLiteral("COMPARAISON"), QStringLiteral("TAILLE"), {}, ini),
            FonctionsINI::LireINI(QStringLiteral("COMPARAISON"), QStringLiteral("FILTRE"), {},
                                  ini));
        // The first time, beside the main window where the screen has room.
        m_window->placeBeside(m_main.frameGeometry(), m_main.screen()->availableGeometry());
    }
    m_window->refresh();
    m_window->show();
    m_window->raise();
    m_window->activateWindow();
    m_window->focusTable();
}

void ReportLink::storeSettings(const QString& ini) const {
    if (!m_window)
        return;
    FonctionsINI::EcrireINI(QStringLiteral("COMPARAISON"), QStringLiteral("TAILLE"),
                            m_window->sizeSetting(), ini);
    FonctionsINI::EcrireINI(QStringLiteral("COMPARAISON"), QStringLiteral("FILTRE"),
                            m_window->filterSetting(), ini);
}

void ReportLink::ownerRestacking(bool on) {
    if (m_window)
        m_window->ownerRestacking(on);
}

void ReportLink::followStaysOnTop(bool onTop) {
    if (m_window)
        m_window->followStaysOnTop(onTop);
}

QByteArray ReportLink::oldListAsLoaded() const {
    return m_files.oldListAsLoaded;
}

QByteArray ReportLink::oldListNow() const {
    return cp1252::encodeLossy(m_list.text());
}

const TextBuffer& ReportLink::nomenclatureText() const {
    return m_pane.text();
}

QString ReportLink::oldListPath() const {
    return m_files.oldList;
}

QString ReportLink::nomenclaturePath() const {
    return m_files.nomenclature;
}

void ReportLink::selectAct(const QString& code, std::optional<compare::RowSpan> row) {
    m_main.selectAct(code, row);
}

bool ReportLink::staysOnTop() const {
    return m_main.windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}
