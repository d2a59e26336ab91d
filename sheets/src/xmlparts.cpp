// Expat driven a piece at a time. Its callbacks are C: an exception must not cross them, so a
// handler's exception is kept, the parser stopped, and the exception raised again once Expat
// has returned. The part is inflated on a thread of its own a piece ahead of the parser,
// so that inflating and parsing take the time of the slower alone.
#include "xmlparts.h"

#include "sheets/readprogress.h"

#include <expat.h>

#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace sheets::xmlparts {

namespace {

struct Read {
    XML_Parser parser = nullptr;
    Handler* handler = nullptr;
    std::exception_ptr error;

    bool stopped() const { return error || handler->done; }
    // After a call into the handler: stops Expat at once when the handler failed or is done.
    void settle() {
        if (stopped())
            XML_StopParser(parser, XML_FALSE);
    }
};

[[noreturn]] void invalid() {
    throw FormatError(QStringLiteral("le classeur est endommagé ou tronqué (XML invalide)"));
}

// Hands Expat's event to the handler unless the read is over: Expat may still deliver what it
// had in hand when it was stopped.
template <typename Call> void handOn(void* data, Call call) {
    auto* read = static_cast<Read*>(data);
    if (read->stopped())
        return;
    try {
        call(*read->handler);
    } catch (...) {
        read->error = std::current_exception();
    }
    read->settle();
}

void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char** attributes) {
    handOn(data, [&](Handler& handler) { handler.startElement(name, attributes); });
}

void XMLCALL onEnd(void* data, const XML_Char* name) {
    handOn(data, [&](Handler& handler) { handler.endElement(name); });
}

void XMLCALL onCharacters(void* data, const XML_Char* text, int size) {
    handOn(data, [&](Handler& handler) { handler.characters(text, size); });
}

// Any document type declaration is refused as it starts, before one of its entities is read.
void XMLCALL onDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* read = static_cast<Read*>(data);
    if (!read->error)
        read->error = std::make_exception_ptr(
            FormatError(QStringLiteral("le classeur déclare des entités XML, refusées")));
    XML_StopParser(read->parser, XML_FALSE);
}

// The entry's pieces, inflated by a thread that owns its stream (and so the archive's minizip
// handle) until the inflater is destroyed; at most kAhead pieces wait, so that the part is never
// held whole. An exception of the stream (damage, budget) reaches the reader at its place.
class Inflater {
public:
    explicit Inflater(std::unique_ptr<ZipArchive::Stream> stream)
        : m_stream(std::move(stream)), m_thread([this] { run(); }) {}
    ~Inflater() {
        {
            const std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_changed.notify_all();
        m_thread.join(); // the stream is closed here, after its thread has ended
    }
    Inflater(const Inflater&) = delete;
    Inflater& operator=(const Inflater&) = delete;

    /// The next piece, empty at the end.
    QByteArray next() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_pieces.empty() || m_end; });
        if (m_pieces.empty()) {
            if (m_error)
                std::rethrow_exception(m_error);
            return {};
        }
        QByteArray piece = std::move(m_pieces.front());
        m_pieces.pop_front();
        lock.unlock();
        m_changed.notify_all();
        return piece;
    }

private:
    static constexpr size_t kAhead = 1;

    void run() {
        for (;;) {
            QByteArray piece;
            std::exception_ptr error;
            try {
                piece = m_stream->next();
            } catch (...) {
                error = std::current_exception();
            }
            std::unique_lock lock(m_mutex);
            if (error || piece.isEmpty()) {
                m_error = error;
                m_end = true;
                lock.unlock();
                m_changed.notify_all();
                return;
            }
            m_pieces.push_back(std::move(piece));
            lock.unlock();
            m_changed.notify_all();
            lock.lock();
            m_changed.wait(lock, [this] { return m_pieces.size() < kAhead || m_stop; });
            if (m_stop)
                return;
        }
    }

    const std::unique_ptr<ZipArchive::Stream> m_stream;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_pieces;
    bool m_end = false;
    bool m_stop = false;
    std::exception_ptr m_error;
    std::thread m_thread; // last: started once the members it uses are made
};

struct ParserFree {
    void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

} // namespace

bool readPart(const ZipArchive& archive, const QString& name, const Limits& limits,
              Handler& handler, bool optional) {
    const ZipArchive::Entry* entry = archive.find(name);
    if (!entry) {
        if (!optional)
            throw FormatError(QStringLiteral("le classeur est incomplet (%1 manque)").arg(name));
        return false;
    }
    Inflater stream(std::make_unique<ZipArchive::Stream>(archive, *entry, limits.unpacked));
    const std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
    if (!parser)
        throw OutOfBudget();
    Read read;
    read.parser = parser.get();
    read.handler = &handler;
    XML_SetUserData(read.parser, &read);
    XML_SetElementHandler(read.parser, onStart, onEnd);
    XML_SetCharacterDataHandler(read.parser, onCharacters);
    XML_SetStartDoctypeDeclHandler(read.parser, onDoctype);
    // External entities are never read: no handler for them is set.
    bool any = false;
    for (;;) {
        // A cancelled read stops at once, whatever the inflater has ready.
        if (limits.progress)
            limits.progress->throwIfCancelled();
        const QByteArray piece = stream.next();
        // A part with no byte at all is an empty document, as an optional part not there.
        if (piece.isEmpty() && !any)
            return true;
        any = true;
        const XML_Status status =
            XML_Parse(read.parser, piece.constData(), int(piece.size()), piece.isEmpty());
        if (read.error)
            std::rethrow_exception(read.error);
        if (handler.done)
            return true;
        if (status != XML_STATUS_OK)
            invalid();
        if (piece.isEmpty())
            return true;
    }
}

} // namespace sheets::xmlparts
