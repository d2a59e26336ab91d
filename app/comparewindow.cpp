#include "comparewindow.h"

#include "accessibility.h"
#include "compare/exportfile.h"
#include "comparepdf.h"
#include "comparesource.h"
#include "errorguard.h"
#include "platform.h"
#include "reportmodel.h"
#include "system/os.h"
#include "text/cp1252.h"
#include "view/pane.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <set>

CompareWindow::CompareWindow(CompareSource& source, Platform& platform, QWidget& owner)
    // A window of the main window's own (a dialog's type, never modal): the window manager keeps
    // it above its owner, for which it is transient; the owner's activation raises it again
    // where a manager does not.
    : QWidget(&owner, Qt::Dialog), m_source(source), m_platform(platform), m_owner(owner) {
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(QStringLiteral("Comparaison de l'ancienne liste"));
    setWindowFlag(Qt::WindowStaysOnTopHint, source.staysOnTop());
    buildDesign();
    buildCommands();
    // Wide enough for the fourteen columns where the screen allows.
    const QRect screen = owner.screen()->availableGeometry();
    resize(std::min(1480, screen.width() - 40), std::min(700, screen.height() - 80));
    owner.installEventFilter(this);
    table->installEventFilter(this);
}

bool CompareWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_owner && event->type() == QEvent::Hide && !event->spontaneous() &&
        !m_restacking)
        close();
    if (watched == &m_owner && event->type() == QEvent::WindowActivate && isVisible() &&
        !isMinimized())
        raise();
    if (watched == table && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && table->currentIndex().isValid()) {
            guarded([this] { openLine(table->currentIndex().row()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

CompareWindow::~CompareWindow() = default;

void CompareWindow::buildDesign() {
    editionsLabel = new QLabel(this);
    editionsLabel->setObjectName(QStringLiteral("editionsLabel"));
    QFont bold = editionsLabel->font();
    bold.setBold(true);
    bold.setPointSizeF(bold.pointSizeF() * 1.15);
    editionsLabel->setFont(bold);
    summaryLabel = new QLabel(this);
    summaryLabel->setObjectName(QStringLiteral("summaryLabel"));
    summaryLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // On two lines in a narrow window rather than a window kept as wide as the line.
    summaryLabel->setWordWrap(true);

    stateFilter = new QComboBox(this);
    stateFilter->setObjectName(QStringLiteral("stateFilter"));
    for (int f = 0; f < int(compare::StateFilter::Count); ++f)
        stateFilter->addItem(compare::stateFilterName(compare::StateFilter(f)));
    auto* stateCaption = new QLabel(QStringLiteral("&État :"), this);
    stateCaption->setBuddy(stateFilter);
    textFilter = new QLineEdit(this);
    textFilter->setObjectName(QStringLiteral("textFilter"));
    textFilter->setPlaceholderText(QStringLiteral("Filtrer par code ou libellé (Ctrl+F)"));
    textFilter->setClearButtonEnabled(true);
    textFilter->setAccessibleName(QStringLiteral("Filtre par code ou libellé"));
    // The field's clear button: Escape does the same from the keyboard.
    for (QToolButton* clear : textFilter->findChildren<QToolButton*>()) {
        clear->setObjectName(QStringLiteral("clearFilter"));
        clear->setAccessibleName(QStringLiteral("Effacer le filtre"));
    }
    refreshButton = new QPushButton(QStringLiteral("Actualiser"), this);
    refreshButton->setObjectName(QStringLiteral("refreshButton"));
    refreshButton->setToolTip(QStringLiteral("Comparer à nouveau les deux volets (F5)"));
    exportButton = new QPushButton(QStringLiteral("Exporter…"), this);
    exportButton->setObjectName(QStringLiteral("exportButton"));
    exportButton->setToolTip(QStringLiteral("Enregistrer le rapport en CSV ou en PDF (Ctrl+S)"));

    buildTable();

    auto* filters = new QHBoxLayout;
    filters->addWidget(stateCaption);
    filters->addWidget(stateFilter);
    filters->addSpacing(12);
    filters->addWidget(textFilter, 1);
    filters->addSpacing(12);
    filters->addWidget(refreshButton);
    filters->addWidget(exportButton);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(editionsLabel);
    layout->addWidget(summaryLabel);
    layout->addLayout(filters);
    layout->addWidget(table, 1);
}

void CompareWindow::buildTable() {
    m_model = new ReportModel(this);
    m_filter = new ReportFilter(this);
    m_filter->setSourceModel(m_model);
    table = new QTableView(this);
    table->setObjectName(QStringLiteral("table"));
    table->setAccessibleName(QStringLiteral("Lignes du rapport"));
    table->setModel(m_filter);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setAlternatingRowColors(true);
    table->setWordWrap(false);
    table->verticalHeader()->hide();
    table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
    QHeaderView* header = table->horizontalHeader();
    // No sort at first: the lines keep the list's order; a third click on a title brings it back.
    header->setSortIndicatorClearable(true);
    header->setSortIndicator(-1, Qt::AscendingOrder);
    table->setSortingEnabled(true);
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignCenter);
}

void CompareWindow::buildCommands() {
    const auto command = [this](const char* name, const char* keys, auto slot) {
        auto* action = new QAction(this);
        action->setObjectName(QString::fromLatin1(name));
        action->setShortcut(QKeySequence(QString::fromLatin1(keys), QKeySequence::PortableText));
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, [this, slot] { guarded(slot); });
        addAction(action);
        return action;
    };
    command("Actualiser", "F5", [this] { refresh(); });
    command("Copier", "Ctrl+C", [this] { copySelection(); });
    command("Exporter", "Ctrl+S", [this] { exportReport(); });
    command("Filtrer", "Ctrl+F", [this] {
        textFilter->setFocus(Qt::ShortcutFocusReason);
        textFilter->selectAll();
    });
    command("Fermer", "Esc", [this] { escape(); });
    command("Trier", "Ctrl+T", [this] { sortByCurrentColumn(); });

    connect(refreshButton, &QPushButton::clicked, this, [this] { guarded([this] { refresh(); }); });
    connect(exportButton, &QPushButton::clicked, this,
            [this] { guarded([this] { exportReport(); }); });
    connect(stateFilter, &QComboBox::currentIndexChanged, this, [this](int index) {
        m_filter->setStateFilter(compare::StateFilter(index));
        showSummary();
    });
    connect(textFilter, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_filter->setText(text);
        showSummary();
    });
    connect(table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { guarded([&] { openLine(index.row()); }); });
}

void CompareWindow::guarded(const std::function<void()>& body) {
    runGuarded(m_platform, this, body);
}

void CompareWindow::escape() {
    if (textFilter->hasFocus() && !textFilter->text().isEmpty())
        textFilter->clear();
    else
        close();
}

void CompareWindow::refresh() {
    auto report = std::make_unique<compare::Report>();
    QByteArray loaded = m_source.oldListAsLoaded();
    QByteArray current = m_source.oldListNow();
    QByteArray fresh = m_source.nomenclatureText().bytes();
    *report = compare::compareLists({loaded.constData(), size_t(loaded.size())},
                                    {current.constData(), size_t(current.size())},
                                    {fresh.constData(), size_t(fresh.size())});
    m_model->setReport(nullptr);
    m_filter->forgetReport();
    m_loaded = std::move(loaded);
    m_current = std::move(current);
    m_fresh = std::move(fresh);
    m_report = std::move(report);
    m_model->setReport(m_report.get());

    const QString oldName = QFileInfo(m_source.oldListPath()).fileName();
    const QString newName = QFileInfo(m_source.nomenclaturePath()).fileName();
    editionsLabel->setText(compare::editionsText(*m_report, oldName, newName));
    showSummary();
    setColumnWidths();
}

void CompareWindow::showSummary() {
    if (!m_report)
        return;
    summaryLabel->setText(
        compare::summaryLine(*m_report, QDir::toNativeSeparators(m_source.nomenclaturePath()),
                             std::size_t(m_filter->rowCount()), std::size_t(m_model->rowCount())));
    summaryLabel->setToolTip(compare::summaryTip(*m_report));
}

void CompareWindow::setColumnWidths() {
    // Widths from the texts a column holds at most, not from the thousands of lines: reading
    // them all would cost more than the comparison. Longer texts are shortened; tips show them.
    const QFontMetrics metrics = table->fontMetrics();
    const auto fit = [&](int column, const QString& widest) {
        int title = 0;
        const QString text =
            m_model->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
        for (const QString& line : text.split(u'\n'))
            title = std::max(title, metrics.horizontalAdvance(line));
        table->setColumnWidth(column, std::max(metrics.horizontalAdvance(widest), title) + 14);
    };
    fit(compare::CodeColumn, QStringLiteral("WWWW000"));
    table->setColumnWidth(compare::LabelColumn, 300);
    fit(compare::ActivityColumn, QStringLiteral("0"));
    fit(compare::PhaseColumn, QStringLiteral("0"));
    for (int c : {compare::OldSector1Column, compare::NewSector1Column,
                  compare::OldOtherSectorColumn, compare::NewOtherSectorColumn})
        fit(c, QStringLiteral("0000,00"));
    for (int c : {compare::DifferenceSector1Column, compare::DifferenceOtherSectorColumn})
        fit(c, QStringLiteral("+000,00 €"));
    for (int c : {compare::PercentSector1Column, compare::PercentOtherSectorColumn})
        fit(c, QStringLiteral("+000,0 %"));
    // The widest state the report holds: its acts have few distinct ones.
    std::set<unsigned> states;
    for (const compare::ActComparison& act : report().acts)
        states.insert(act.state);
    QString widest = compare::stateText(compare::Unchanged);
    for (unsigned state : states) {
        const QString text = compare::stateText(state);
        if (metrics.horizontalAdvance(text) > metrics.horizontalAdvance(widest))
            widest = text;
    }
    fit(compare::StateColumn, widest);
}

const compare::Report& CompareWindow::report() const {
    static const compare::Report kEmpty;
    return m_report ? *m_report : kEmpty;
}

std::vector<compare::TableLine> CompareWindow::shownLines() const {
    std::vector<compare::TableLine> lines;
    lines.reserve(size_t(m_filter->rowCount()));
    for (int row = 0; row < m_filter->rowCount(); ++row)
        lines.push_back(m_model->line(m_filter->mapToSource(m_filter->index(row, 0)).row()));
    return lines;
}

void CompareWindow::focusTable() {
    if (!table->currentIndex().isValid() && m_filter->rowCount() > 0)
        table->setCurrentIndex(m_filter->index(0, 0));
    table->setFocus(Qt::OtherFocusReason);
}

void CompareWindow::sortByCurrentColumn() {
    const QModelIndex current = table->currentIndex();
    QHeaderView* header = table->horizontalHeader();
    const int column = current.isValid() ? current.column() : 0;
    const bool same = header->sortIndicatorSection() == column;
    if (same && header->sortIndicatorOrder() == Qt::DescendingOrder) {
        header->setSortIndicator(-1, Qt::AscendingOrder);
        m_filter->sort(-1);
    } else {
        header->setSortIndicator(column, same ? Qt::DescendingOrder : Qt::AscendingOrder);
    }
    const QString title =
        m_filter->headerData(column, Qt::Horizontal).toString().replace(u'\n', u' ');
    const int sorted = header->sortIndicatorSection();
    accessibility::announceInWindow(
        this, table,
        sorted < 0 ? QStringLiteral("Ordre de la liste")
                   : QStringLiteral("Trié par %1, %2")
                         .arg(title, header->sortIndicatorOrder() == Qt::AscendingOrder
                                         ? QStringLiteral("croissant")
                                         : QStringLiteral("décroissant")));
}

void CompareWindow::copySelection() {
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    if (rows.isEmpty() || !m_report)
        return;
    std::vector<int> viewRows;
    for (const QModelIndex& index : rows)
        viewRows.push_back(index.row());
    std::sort(viewRows.begin(), viewRows.end());
    std::vector<compare::TableLine> lines;
    for (int row : viewRows)
        lines.push_back(m_model->line(m_filter->mapToSource(m_filter->index(row, 0)).row()));
    m_platform.setClipboardText(compare::copiedText(*m_report, lines));
}

void CompareWindow::openLine(int viewRow) {
    if (!m_report || viewRow < 0 || viewRow >= m_filter->rowCount())
        return;
    const compare::TableLine& line =
        m_model->line(m_filter->mapToSource(m_filter->index(viewRow, 0)).row());
    const compare::ActComparison& act = m_report->acts[line.act];
    const TextBuffer& text = m_source.nomenclatureText();

    // The act's own row: where the comparison found it, unless the pane holds another text.
    std::optional<compare::RowSpan> span;
    if (text.data() == m_fresh.constData() && text.size() == m_fresh.size()) {
        if (act.newOffset)
            span = compare::RowSpan{*act.newOffset, act.newRowEnd};
    } else {
        span = compare::actRowIn(text.view(), act.code);
    }
    m_source.selectAct(cp1252::decode(act.code), span);
    if (!span)
        m_platform.beep();
}

QByteArray CompareWindow::pdfBytes(const std::vector<compare::TableLine>& lines) {
    const QString filter = compare::filterDescription(
        compare::StateFilter(stateFilter->currentIndex()), textFilter->text());
    if (lines.size() < kProgressLines)
        return comparepdf::reportPdf(report(), lines, editionsLabel->text(), summaryLabel->text(),
                                     filter);
    // A long document: a box that tells how far it is and can stop it. Modal for the whole
    // program, so that nothing changes the report while it is written.
    QProgressDialog progress(QStringLiteral("Création du document PDF…"), QStringLiteral("Annuler"),
                             0, 100, this);
    progress.setObjectName(QStringLiteral("pdfProgress"));
    progress.setWindowTitle(windowTitle());
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(0);
    progress.setValue(0);
    return comparepdf::reportPdf(report(), lines, editionsLabel->text(), summaryLabel->text(),
                                 filter, [&progress](int percent) {
                                     progress.setValue(percent);
                                     return !progress.wasCanceled();
                                 });
}

void CompareWindow::exportTo(const QString& path) {
    const std::vector<compare::TableLine> lines = shownLines();
    QByteArray bytes;
    if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        // A refused folder is told before the document is built, not after.
        compare::checkWritable(path);
        bytes = pdfBytes(lines);
        if (bytes.isEmpty())
            return; // stopped by the user: nothing written
    } else {
        bytes = compare::reportCsv(report(), lines);
    }
    compare::writeFileAtomically(path, bytes);
}

void CompareWindow::exportReport() {
    QString name = m_lastExport;
    if (name.isEmpty()) {
        const QString proposed =
            compare::proposedExportName(report(), QFileInfo(m_source.oldListPath()).fileName(),
                                        QFileInfo(m_source.nomenclaturePath()).fileName());
        // In the user's Documents where the system has programs start there (Windows, where
        // the old list may lie in the program's own folder), else beside the old list.
        const QString documents = os::documentsFolder();
        const QString folder =
            documents.isEmpty() ? QFileInfo(m_source.oldListPath()).absolutePath() : documents;
        name = documents.isEmpty() && m_source.oldListPath().isEmpty()
                   ? proposed
                   : QDir(folder).filePath(proposed);
    }
    if (!m_platform.saveFile(this, QStringLiteral("Exporter le rapport de comparaison"),
                             QStringLiteral("Tableur CSV (*.csv);;Document PDF (*.pdf);;"
                                            "Tous les fichiers (*)"),
                             name))
        return;
    m_lastExport = name;
    exportTo(name);
}

void CompareWindow::followStaysOnTop(bool onTop) {
    if (onTop == windowFlags().testFlag(Qt::WindowStaysOnTopHint))
        return;
    // Changing the flag recreates the native window and hides it: keep its frame, show it again.
    const bool shown = isVisible();
    const QByteArray geometry = saveGeometry();
    const QPoint where = pos();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    restoreGeometry(geometry);
    move(where);
    if (shown)
        show();
}

void CompareWindow::placeBeside(const QRect& frame, const QRect& screen) {
    const QSize margins = frameGeometry().size() - size();
    const QRect place = compare::placeBeside(frame, screen, frameGeometry().size(), m_sizeStored);
    if (place.width() != frameGeometry().width())
        resize(place.width() - margins.width(), height());
    move(place.topLeft());
}

QString CompareWindow::sizeSetting() const {
    return compare::sizeSetting(size());
}

QString CompareWindow::filterSetting() const {
    return stateFilter->currentText();
}

void CompareWindow::applySettings(const QString& size, const QString& filter) {
    if (const std::optional<QSize> stored = compare::storedSize(size)) {
        resize(*stored);
        m_sizeStored = true;
    }
    if (const std::optional<compare::StateFilter> named = compare::stateFilterNamed(filter))
        stateFilter->setCurrentIndex(int(*named));
}
