#pragma once

#include "text/textbuffer.h"
#include "text/textload.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class ReadNotice;

/// One pane's file reads. A read expected to be slow (a large workbook or archive) runs on a
/// thread of its own, which runs widget-free code only (sheets::loadPaneText), while the status
/// bar's panel says how far it is; the window stays free meanwhile, and the text is handed over
/// on the window's thread once read. Every other read is done at once, as it always was. The
/// last read asked for wins: a new one cancels the one under way, whose result is dropped.
class PaneRead : public QObject {
    Q_OBJECT
public:
    /// Puts the text read in the pane; may raise, as the load does.
    using Install = std::function<void(TextBuffer)>;
    /// Runs a body on the window's thread, an error it raises shown in the error box.
    using Guard = std::function<bool(const std::function<void()>&)>;

    PaneRead(ReadNotice& notice, Guard guard, QObject* parent = nullptr);
    /// Cancels every read and waits for its thread: nothing is installed afterwards.
    ~PaneRead() override;
    PaneRead(const PaneRead&) = delete;
    PaneRead& operator=(const PaneRead&) = delete;

    /// Reads `fileName` within `capacity` and hands the text to `install`. At once, any error
    /// raised to the caller, unless the read is expected to be slow: then on a thread of its
    /// own, its error shown through the guard, nothing installed. Either way the read under
    /// way, if any, is cancelled first.
    void read(const QString& fileName, const textload::Capacity& capacity, Install install);
    /// Cancels the read under way, if any: its result is dropped.
    void cancel();
    /// Whether a read runs whose result is still wanted.
    bool isReading() const { return m_current != nullptr; }
    /// Whether a thread still runs, a cancelled read's too.
    bool hasThreads() const { return !m_jobs.empty(); }
    /// The file of the read under way, empty when none is.
    QString fileReading() const;

signals:
    /// A read's result has been handed over: installed, or its error shown.
    void landed();

private:
    struct Job;
    void finish(Job* job);

    ReadNotice& m_notice;
    Guard m_guard;
    std::vector<std::unique_ptr<Job>> m_jobs; // started and not yet joined, cancelled ones too
    Job* m_current = nullptr;                 // the one whose result is wanted
};
