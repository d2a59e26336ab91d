#pragma once

#include "comparesource.h"
#include "loadedfiles.h"

class CompareWindow;
class NomenclaturePane;
class OldListPane;
class Platform;
class TForm1;

/// The main window's side of the comparison report: what the report reads of the main window
/// (the files loaded, the two panes), the act the report asks the main window to select, the
/// report window made once and kept, its [COMPARAISON] settings.
class ReportLink : public CompareSource {
public:
    ReportLink(TForm1& main, Platform& platform, const LoadedFiles& files, const OldListPane& list,
               const NomenclaturePane& pane);
    /// The report window goes first: it reads this link to the last.
    ~ReportLink() override;

    /// Opens the report, made the first time with the settings of `ini` beside the main window
    /// where the screen has room; else raises it. Either way it compares again.
    void open(const QString& ini);
    /// Writes the report's [COMPARAISON] settings to `ini`, when it was opened.
    void storeSettings(const QString& ini) const;
    /// The report window once opened (owned by the main window), else nullptr.
    CompareWindow* window() const { return m_window; }
    /// Around a change of the main window's « Toujours en Avant »: the report stays open across
    /// the hide that comes with it, then follows the flag.
    void ownerRestacking(bool on);
    void followStaysOnTop(bool onTop);

    // CompareSource
    QByteArray oldListAsLoaded() const override;
    QByteArray oldListNow() const override;
    const TextBuffer& nomenclatureText() const override;
    QString oldListPath() const override;
    QString nomenclaturePath() const override;
    void selectAct(const QString& code, std::optional<compare::RowSpan> row) override;
    bool staysOnTop() const override;

private:
    TForm1& m_main;
    Platform& m_platform;
    const LoadedFiles& m_files;
    const OldListPane& m_list;
    const NomenclaturePane& m_pane;
    CompareWindow* m_window = nullptr;
};
