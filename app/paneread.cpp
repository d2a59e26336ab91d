#include "paneread.h"

#include "readnotice.h"
#include "sheets/paneload.h"
#include "sheets/readprogress.h"

#include <algorithm>
#include <exception>
#include <thread>

struct PaneRead::Job {
    QString fileName;
    textload::Capacity capacity;
    Install install;
    sheets::ReadProgress progress;
    // Written by the thread, read on the window's once the thread has said it is done.
    TextBuffer text;
    std::exception_ptr error;
    std::thread thread;
};

PaneRead::PaneRead(ReadNotice& notice, Guard guard, QObject* parent)
    : QObject(parent), m_notice(notice), m_guard(std::move(guard)) {}

PaneRead::~PaneRead() {
    cancel();
    for (const auto& job : m_jobs)
        job->progress.cancel();
    // The threads end at their next piece of input; what they post to this object is dropped
    // with it.
    for (const auto& job : m_jobs)
        job->thread.join();
}

QString PaneRead::fileReading() const {
    return m_current ? m_current->fileName : QString();
}

void PaneRead::cancel() {
    if (!m_current)
        return;
    m_current->progress.cancel();
    m_current = nullptr;
    m_notice.end(this);
}

void PaneRead::read(const QString& fileName, const textload::Capacity& capacity, Install install) {
    cancel();
    if (!sheets::isSlowToRead(fileName)) {
        install(sheets::loadPaneText(fileName, capacity));
        return;
    }
    auto owned = std::make_unique<Job>();
    Job* job = owned.get();
    job->fileName = fileName;
    job->capacity = capacity;
    job->install = std::move(install);
    m_jobs.push_back(std::move(owned));
    m_current = job;
    m_notice.begin(this, fileName, job->progress);
    job->thread = std::thread([this, job] {
        try {
            job->text = sheets::loadPaneText(job->fileName, job->capacity, &job->progress);
        } catch (const sheets::ReadCancelled&) {
            // Nothing to hand over: the result is dropped anyway.
        } catch (...) {
            job->error = std::current_exception();
        }
        QMetaObject::invokeMethod(
            this, [this, job] { finish(job); }, Qt::QueuedConnection);
    });
}

void PaneRead::finish(Job* job) {
    job->thread.join();
    const auto it = std::find_if(m_jobs.begin(), m_jobs.end(),
                                 [job](const auto& owned) { return owned.get() == job; });
    std::unique_ptr<Job> done = std::move(*it);
    m_jobs.erase(it);
    if (done.get() != m_current)
        return; // cancelled: another read was asked for, or none is wanted any more
    m_current = nullptr;
    if (done->error) {
        // The panel says no more that it reads while the error box shows why it could not.
        m_notice.end(this);
        m_guard([&] { std::rethrow_exception(done->error); });
    } else {
        // Installed before the notice goes: what the installation puts in the panel stays.
        m_guard([&] { done->install(std::move(done->text)); });
        if (!m_current) // unless a new read began meanwhile (from an error box's turns)
            m_notice.end(this);
    }
    emit landed();
}
