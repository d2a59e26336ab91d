// The main window's side of the result list: its three commands and what the list reads and
// asks of the window (ResultListHost). The band itself is resultlistband.cpp's.

#include "Unit1.h"

#include "actcardview.h"
#include "controls.h"
#include "resultlistband.h"
#include "view/pane.h"

#include <QAction>
#include <QLineEdit>

void TForm1::ListeResultatsExecute(QObject*) {
    m_results->setShown(ListeResultats->isChecked());
}

void TForm1::AllerListeExecute(QObject*) {
    if (!ListeResultats->isChecked()) {
        ListeResultats->setChecked(true);
        ListeResultatsExecute(nullptr);
    }
    m_results->focusList();
}

void TForm1::AllerActeExecute(QObject*) {
    m_results->goToAct();
}

const TextBuffer& TForm1::listedText() const {
    return RichEdit1->text();
}

QString TForm1::listedSearch() const {
    return Edit1->text();
}

SearchOptions TForm1::listedOptions() const {
    return searchOptions();
}

void TForm1::showListStatus(const QString& text) {
    showCounter(text);
}

void TForm1::previewKeysOf(QWidget* list) {
    m_controls.append(list);
    list->installEventFilter(this);
}

void TForm1::placeInTabOrder(QWidget* list) {
    setTabOrder(Fiche ? static_cast<QWidget*>(Fiche) : RichEdit1->widget(), list);
    setTabOrder(list, Memo1);
}
