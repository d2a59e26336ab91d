#pragma once

#include <QtGlobal>

#include <atomic>
#include <stdexcept>

/// How far a workbook's read has gone, shared between the thread that reads and the one that
/// shows it, and the way to stop the read early.
namespace sheets {

/// Raised inside a read that was cancelled: its result is wanted no more.
struct ReadCancelled : std::runtime_error {
    ReadCancelled() : std::runtime_error("read cancelled") {}
};

/// The share in whole percent that `consumed` units of an input of `total` make: 0 while the
/// total is unknown, never 100 (the text is still to be made once the input is all read),
/// never below 0 whatever the counts.
inline int percentRead(qint64 consumed, qint64 total) {
    if (total <= 0 || consumed <= 0)
        return 0;
    if (consumed >= total)
        return 99;
    return int(100.0 * double(consumed) / double(total));
}

/// The counts of one read: its input's size, what of it the readers have consumed so far (the
/// archive's compressed bytes of the entries inflated, the workbook stream's records gone
/// through), and whether it is to stop. Every member may be used from any thread.
class ReadProgress {
public:
    /// The input's size in bytes: the file's, as read.
    void setTotal(qint64 total) { m_total.store(total, std::memory_order_relaxed); }
    /// `units` more of the input consumed.
    void advance(qint64 units) { m_consumed.fetch_add(units, std::memory_order_relaxed); }
    /// The input consumed up to `at` (never back).
    void reach(qint64 at) {
        qint64 now = m_consumed.load(std::memory_order_relaxed);
        while (at > now && !m_consumed.compare_exchange_weak(now, at, std::memory_order_relaxed)) {
        }
    }
    qint64 consumed() const { return m_consumed.load(std::memory_order_relaxed); }
    qint64 total() const { return m_total.load(std::memory_order_relaxed); }
    int percent() const { return percentRead(consumed(), total()); }

    /// Asks the read to stop: it raises ReadCancelled at its next piece or record.
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }
    void throwIfCancelled() const {
        if (isCancelled())
            throw ReadCancelled();
    }

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_consumed{0};
    std::atomic<bool> m_cancelled{false};
};

} // namespace sheets
