// The main window's side of the comparison report: what the report reads of it, the command
// that opens the report, the report's settings.

#include "Unit1.h"
#include "comparewindow.h"
#include "controls.h"
#include "settings/FonctionsINI.h"
#include "text/cp1252.h"
#include "view/pane.h"

#include <QLineEdit>
#include <QScreen>

QByteArray TForm1::oldListAsLoaded() const {
    return loadedOldList;
}

QByteArray TForm1::oldListNow() const {
    return cp1252::encodeLossy(Memo1->text());
}

NomenclaturePane& TForm1::nomenclaturePane() {
    return *RichEdit1;
}

QString TForm1::oldListPath() const {
    return oldListName;
}

QString TForm1::nomenclaturePath() const {
    return nomenclatureName;
}

void TForm1::showInNomenclature(const QString& code) {
    Edit1->setText(code);
    raise();
    activateWindow();
    RichEdit1->giveFocus();
}

bool TForm1::staysOnTop() const {
    return windowFlags().testFlag(Qt::WindowStaysOnTopHint);
}

void TForm1::ComparerExecute(QObject*) {
    if (!compareWindow) {
        compareWindow = new CompareWindow(*this, m_platform, *this);
        const QString ini = iniFile();
        compareWindow->applySettings(
            FonctionsINI::LireINI(QStringLiteral("COMPARAISON"), QStringLiteral("TAILLE"), {}, ini),
            FonctionsINI::LireINI(QStringLiteral("COMPARAISON"), QStringLiteral("FILTRE"), {},
                                  ini));
        // The first time, beside the main window where the screen has room.
        compareWindow->placeBeside(frameGeometry(), screen()->availableGeometry());
    }
    compareWindow->refresh();
    compareWindow->show();
    compareWindow->raise();
    compareWindow->activateWindow();
    compareWindow->focusTable();
}

void TForm1::keepLoadedOldList(const QString& name) {
    oldListName = name;
    loadedOldList = cp1252::encodeLossy(Memo1->text());
    // The card's old tariffs come from this list.
    m_cardUnit.reset();
    showCardOfCaret();
}

void TForm1::storeCompareSettings(const QString& ini) {
    if (!compareWindow)
        return;
    FonctionsINI::EcrireINI(QStringLiteral("COMPARAISON"), QStringLiteral("TAILLE"),
                            compareWindow->sizeSetting(), ini);
    FonctionsINI::EcrireINI(QStringLiteral("COMPARAISON"), QStringLiteral("FILTRE"),
                            compareWindow->filterSetting(), ini);
}
