#include "comparewindow.h"

#include "FonctionsINI.h"
#include "Unit1.h"
#include "comparepdf.h"
#include "controls.h"
#include "cp1252.h"
#include "exportfile.h"
#include "pane.h"
#include "platform.h"
#include "usererror.h"

#include <QAbstractTableModel>
#include <QAction>
#include <QCollator>
#include <QComboBox>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <new>

namespace {

QString decoded(std::string_view s) {
    return cp1252::decode(s.data(), qsizetype(s.size()));
}

bool isNumberColumn(int column) {
    return column >= compare::OldSector1Column && column <= compare::PercentOtherSectorColumn;
}

const char* const kFilterNames[] = {"Tous", "Modifiés", "Supprimés", "Inchangés"};

} // namespace

/// The report's lines for the table view: one line per tariff row, texts as the screen shows.
class ReportModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    void setReport(const compare::Report* report) {
        beginResetModel();
        m_report = report;
        m_lines = report ? compare::tableLines(*report) : std::vector<compare::TableLine>();
        endResetModel();
    }
    const compare::Report* report() const { return m_report; }
    const compare::TableLine& line(int row) const { return m_lines[size_t(row)]; }

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : int(m_lines.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : compare::ColumnCount;
    }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal)
            return QAbstractTableModel::headerData(section, orientation, role);
        const QString title = compare::columnTitle(compare::Column(section));
        if (role == Qt::ToolTipRole)
            return title;
        if (role != Qt::DisplayRole)
            return {};
        // Short titles on two lines, so that the fourteen columns fit a screen's width.
        static const char* const kShort[compare::ColumnCount] = {"Code",
                                                                 "Libellé",
                                                                 "Activité",
                                                                 "Phase",
                                                                 "Ancien\ns. 1",
                                                                 "Nouveau\ns. 1",
                                                                 "Écart\ns. 1",
                                                                 "Écart %\ns. 1",
                                                                 "Ancien\nhors s. 1",
                                                                 "Nouveau\nhors s. 1",
                                                                 "Écart\nhors s. 1",
                                                                 "Écart %\nhors s. 1",
                                                                 "État",
                                                                 "Autres changements"};
        return QString::fromUtf8(kShort[section]);
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!m_report || !index.isValid())
            return {};
        const compare::TableLine& l = line(index.row());
        const auto column = compare::Column(index.column());
        const compare::ActComparison& act = m_report->acts[l.act];
        switch (role) {
        case Qt::DisplayRole:
            return compare::cellText(*m_report, l, column, compare::CellStyle::Display);
        case Qt::ToolTipRole:
            if (column == compare::LabelColumn && (act.state & compare::LabelChanged))
                return QStringLiteral("Nouveau : %1\nAncien : %2")
                    .arg(decoded(act.label), decoded(act.oldLabel));
            if (column == compare::LabelColumn || column == compare::OtherChangesColumn ||
                isNumberColumn(column))
                return compare::cellText(*m_report, l, column, compare::CellStyle::Display);
            return {};
        case Qt::TextAlignmentRole:
            if (isNumberColumn(column))
                return QVariant(Qt::AlignRight | Qt::AlignVCenter);
            if (column == compare::ActivityColumn || column == compare::PhaseColumn)
                return QVariant(Qt::AlignCenter);
            return {};
        case Qt::ForegroundRole:
            if (column != compare::StateColumn)
                return {};
            if (act.state & compare::Removed)
                return QColor(0xB0, 0x00, 0x20);
            if (act.state & compare::TariffChanged)
                return QColor(0xA0, 0x50, 0x00);
            if (act.state & compare::LabelChanged)
                return QColor(0x10, 0x40, 0xA0);
            return QColor(0x50, 0x60, 0x50);
        default:
            return {};
        }
    }

private:
    const compare::Report* m_report = nullptr;
    std::vector<compare::TableLine> m_lines;
};

/// The filters (state, code or label text) and the sort: amounts by value, texts in French
/// order; equal lines keep the report's order.
class ReportFilter : public QSortFilterProxyModel {
public:
    explicit ReportFilter(QObject* parent) : QSortFilterProxyModel(parent) {
        m_collator.setNumericMode(true);
        m_collator.setCaseSensitivity(Qt::CaseInsensitive);
    }

    void setStateFilter(int filter) {
        m_state = filter;
        invalidateFilter();
    }
    void setText(const QString& text) {
        m_text = text.trimmed();
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex&) const override {
        const auto* model = static_cast<const ReportModel*>(sourceModel());
        const compare::ActComparison& act = model->report()->acts[model->line(row).act];
        switch (m_state) {
        case CompareWindow::ChangedActs:
            if (!(act.state & (compare::TariffChanged | compare::LabelChanged)))
                return false;
            break;
        case CompareWindow::RemovedActs:
            if (!(act.state & compare::Removed))
                return false;
            break;
        case CompareWindow::UnchangedActs:
            if (act.state != compare::Unchanged)
                return false;
            break;
        default:
            break;
        }
        if (m_text.isEmpty())
            return true;
        return decoded(act.code).contains(m_text, Qt::CaseInsensitive) ||
               decoded(act.label).contains(m_text, Qt::CaseInsensitive);
    }

    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override {
        const auto* model = static_cast<const ReportModel*>(sourceModel());
        const compare::Report& report = *model->report();
        const auto column = compare::Column(left.column());
        const compare::TableLine& a = model->line(left.row());
        const compare::TableLine& b = model->line(right.row());
        const std::optional<long long> x = compare::cellNumber(report, a, column);
        const std::optional<long long> y = compare::cellNumber(report, b, column);
        if (x || y) {
            if (x && y && *x != *y)
                return *x < *y;
            if (!x || !y) // the cells without a number last, in either order
                return sortOrder() == Qt::AscendingOrder ? bool(x) : bool(y);
            return left.row() < right.row();
        }
        const int order = m_collator.compare(left.data().toString(), right.data().toString());
        return order != 0 ? order < 0 : left.row() < right.row();
    }

private:
    int m_state = CompareWindow::AllActs;
    QString m_text;
    QCollator m_collator{QLocale(QLocale::French, QLocale::France)};
};

CompareWindow::CompareWindow(TForm1& form, Platform& platform)
    : QWidget(&form, Qt::Window), m_form(form), m_platform(platform) {
    setObjectName(QStringLiteral("CompareWindow"));
    setWindowTitle(QStringLiteral("Comparaison de l'ancienne liste"));
    buildDesign();
    buildCommands();
    // Wide enough for the fourteen columns where the screen allows.
    const QRect screen = form.screen()->availableGeometry();
    resize(std::min(1480, screen.width() - 40), std::min(700, screen.height() - 80));
    form.installEventFilter(this);
}

bool CompareWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_form && event->type() == QEvent::Hide && !event->spontaneous())
        close();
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

    stateFilter = new QComboBox(this);
    stateFilter->setObjectName(QStringLiteral("stateFilter"));
    for (const char* name : kFilterNames)
        stateFilter->addItem(QString::fromUtf8(name));
    auto* stateCaption = new QLabel(QStringLiteral("&État :"), this);
    stateCaption->setBuddy(stateFilter);
    textFilter = new QLineEdit(this);
    textFilter->setObjectName(QStringLiteral("textFilter"));
    textFilter->setPlaceholderText(QStringLiteral("Filtrer par code ou libellé (Ctrl+F)"));
    textFilter->setClearButtonEnabled(true);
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
    command("Fermer", "Esc", [this] { close(); });

    connect(refreshButton, &QPushButton::clicked, this, [this] { guarded([this] { refresh(); }); });
    connect(exportButton, &QPushButton::clicked, this,
            [this] { guarded([this] { exportReport(); }); });
    connect(stateFilter, &QComboBox::currentIndexChanged, this,
            [this](int index) { m_filter->setStateFilter(index); });
    connect(textFilter, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_filter->setText(text); });
    connect(table, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { guarded([&] { openLine(index.row()); }); });
}

void CompareWindow::guarded(const std::function<void()>& body) {
    QString message;
    try {
        body();
        return;
    } catch (const UserError& e) {
        message = e.message();
    } catch (const std::bad_alloc&) {
        message = QStringLiteral("Mémoire insuffisante");
    } catch (const std::exception& e) {
        message = QString::fromLocal8Bit(e.what());
    }
    // The error box's rule: a full stop after a text whose last character comes after it.
    if (!message.isEmpty() && message.back() > QLatin1Char('.'))
        message += QLatin1Char('.');
    m_platform.error(this, message);
}

void CompareWindow::refresh() {
    auto report = std::make_unique<compare::Report>();
    QByteArray loaded = m_form.loadedOldList;
    QByteArray current = cp1252::encodeLossy(m_form.Memo1->text());
    QByteArray fresh = m_form.RichEdit1->text().bytes();
    *report = compare::compareLists({loaded.constData(), size_t(loaded.size())},
                                    {current.constData(), size_t(current.size())},
                                    {fresh.constData(), size_t(fresh.size())});
    m_model->setReport(nullptr);
    m_loaded = std::move(loaded);
    m_current = std::move(current);
    m_fresh = std::move(fresh);
    m_report = std::move(report);
    m_model->setReport(m_report.get());

    const QString oldName = QFileInfo(m_form.oldListName).fileName();
    const QString newName = QFileInfo(m_form.nomenclatureName).fileName();
    editionsLabel->setText(compare::editionsText(*m_report, oldName, newName));
    summaryLabel->setText(m_report->summary.acts == 0
                              ? QStringLiteral("Aucun acte dans l'ancienne liste")
                              : compare::summaryText(m_report->summary));
    if (!m_widthsSet) {
        setColumnWidths();
        m_widthsSet = true;
    }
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
    fit(compare::StateColumn, QStringLiteral("Libellé modifié"));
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

void CompareWindow::copySelection() {
    const QModelIndexList rows = table->selectionModel()->selectedRows();
    if (rows.isEmpty() || !m_report)
        return;
    std::vector<int> viewRows;
    for (const QModelIndex& index : rows)
        viewRows.push_back(index.row());
    std::sort(viewRows.begin(), viewRows.end());
    QString text;
    for (int row : viewRows) {
        const compare::TableLine& line =
            m_model->line(m_filter->mapToSource(m_filter->index(row, 0)).row());
        QStringList cells;
        for (int c = 0; c < compare::ColumnCount; ++c) {
            QString cell =
                compare::cellText(*m_report, line, compare::Column(c), compare::CellStyle::Plain);
            // A tab or a line break inside a cell would split it in the spreadsheet.
            for (QChar& ch : cell)
                if (ch == u'\t' || ch == u'\n' || ch == u'\r')
                    ch = u' ';
            cells << cell;
        }
        text += cells.join(u'\t') + u'\n';
    }
    m_platform.setClipboardText(text);
}

void CompareWindow::openLine(int viewRow) {
    if (!m_report || viewRow < 0 || viewRow >= m_filter->rowCount())
        return;
    const compare::TableLine& line =
        m_model->line(m_filter->mapToSource(m_filter->index(viewRow, 0)).row());
    const compare::ActComparison& act = m_report->acts[line.act];
    NomenclaturePane& pane = *m_form.RichEdit1;
    const TextBuffer& text = pane.text();

    // The act's own line: where the comparison found it, unless the pane holds another text.
    std::optional<std::size_t> offset;
    if (text.data() == m_fresh.constData() && text.size() == m_fresh.size()) {
        offset = act.newOffset;
    } else {
        for (const ccam::ActBlock& block : ccam::findActBlocks(text.view()))
            if (text.view().substr(block.start, 7) == act.code) {
                offset = block.start;
                break;
            }
    }
    m_form.Edit1->setText(decoded(act.code));
    if (offset) {
        const qsizetype lineIndex = text.lineOf(qsizetype(*offset));
        const qsizetype start = text.lineStart(lineIndex);
        const qsizetype end =
            lineIndex + 1 < text.lineCount() ? text.lineStart(lineIndex + 1) : text.size();
        pane.setSelection(start, end - start);
    }
    m_form.raise();
    m_form.activateWindow();
    pane.giveFocus();
    if (!offset)
        m_platform.beep();
}

void CompareWindow::exportTo(const QString& path) {
    const std::vector<compare::TableLine> lines = shownLines();
    QByteArray bytes;
    if (QFileInfo(path).suffix().compare(QStringLiteral("pdf"), Qt::CaseInsensitive) == 0) {
        QString filter;
        if (stateFilter->currentIndex() != AllActs)
            filter = QStringLiteral("Filtre : %1").arg(stateFilter->currentText());
        if (!textFilter->text().trimmed().isEmpty())
            filter += (filter.isEmpty() ? QString() : QStringLiteral(", ")) +
                      QStringLiteral("texte « %1 »").arg(textFilter->text().trimmed());
        bytes = comparepdf::reportPdf(report(), lines, editionsLabel->text(), summaryLabel->text(),
                                      filter);
    } else {
        bytes = compare::reportCsv(report(), lines);
    }
    compare::writeFileAtomically(path, bytes);
}

void CompareWindow::exportReport() {
    QString name = m_lastExport.isEmpty() ? QStringLiteral("comparaison.csv") : m_lastExport;
    if (!m_platform.saveFile(this, QStringLiteral("Exporter le rapport de comparaison"),
                             QStringLiteral("Tableur CSV (*.csv);;Document PDF (*.pdf);;"
                                            "Tous les fichiers (*)"),
                             name))
        return;
    m_lastExport = name;
    exportTo(name);
}

QString CompareWindow::sizeSetting() const {
    return QStringLiteral("%1,%2").arg(width()).arg(height());
}

QString CompareWindow::filterSetting() const {
    return stateFilter->currentText();
}

void CompareWindow::applySettings(const QString& size, const QString& filter) {
    const QStringList parts = size.split(u',');
    if (parts.size() == 2) {
        const std::optional<qint32> w = FonctionsINI::parseInteger(parts[0]);
        const std::optional<qint32> h = FonctionsINI::parseInteger(parts[1]);
        if (w && h && *w >= 200 && *h >= 150 && *w <= 20000 && *h <= 20000)
            resize(*w, *h);
    }
    const int index = stateFilter->findText(filter.trimmed());
    if (index >= 0)
        stateFilter->setCurrentIndex(index);
}

// ---------------------------------------------------------------------------------------------
// The main window's side of the report

void TForm1::ComparerExecute(QObject*) {
    if (!compareWindow) {
        compareWindow = new CompareWindow(*this, m_platform);
        // The first time, over the middle of the main window, inside its screen.
        const QRect screen = this->screen()->availableGeometry();
        QRect place(QPoint(), compareWindow->size());
        place.moveCenter(frameGeometry().center());
        place.moveLeft(std::clamp(place.left(), screen.left(), screen.right() - place.width()));
        place.moveTop(std::clamp(place.top(), screen.top(), screen.bottom() - place.height()));
        compareWindow->move(place.topLeft());
        const QString ini = iniFile();
        compareWindow->applySettings(
            FonctionsINI::LireINI(QStringLiteral("COMPARAISON"), QStringLiteral("TAILLE"), {}, ini),
            FonctionsINI::LireINI(QStringLiteral("COMPARAISON"), QStringLiteral("FILTRE"), {},
                                  ini));
    }
    compareWindow->refresh();
    compareWindow->show();
    compareWindow->raise();
    compareWindow->activateWindow();
}

void TForm1::keepLoadedOldList(const QString& nom) {
    oldListName = nom;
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
