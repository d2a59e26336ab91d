// What the user waits for: the shipped program (app/vantori, unchanged) in a fresh process, from
// its launch until its window on the X server shows the file painted and nothing changes any
// more, seen from outside: the bench reads the window's pixels back from the server (xframes.h)
// as the program starts, and "painted" is the first frame equal to one of those the window
// settles on (the search box's caret blinks between two). On the real export's bytes and on the
// shapes of text that cost most, each against floors measured in the same run:
//   cat+count   `cat FILE > /dev/null` (a process, as the launch is) plus a memchr line count;
//   read+count  reading the file into a newly allocated buffer plus the same count.
// "launch" is launch to painted; "ready" is the same less an empty window's (empty files,
// measured alongside, row by row): the cost of the file alone. Peak memory is the program's
// peak resident set (its VmHWM, read from /proc once the window has settled), gross and less
// the empty window's, and the latter per byte of the file. The X server is the one DISPLAY
// names, else one of the bench's own (Xvfb 1600x1000 with openbox when it is installed). The
// program is killed once measured: no close, the settings stay as they were.
//
// Usage: bench_startup [--runs N] [--dir FOLDER] [ROW...]   (rows by name; all by default)
#include "benchsupport.h"
#include "sheets/ziparchive.h"
#include "xframes.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr double kMiB = 1024.0 * 1024.0;

std::int64_t nowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

using benchsupport::median;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "bench_startup: %s\n", what.c_str());
    std::exit(1);
}

std::string loadAverage() {
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    const QList<QByteArray> parts = f.readAll().split(' ');
    return parts.size() >= 3 ? (parts[0] + " " + parts[1] + " " + parts[2]).toStdString() : "?";
}

// --- Floors --------------------------------------------------------------------------------

qsizetype countLines(const char* p, qsizetype size) {
    qsizetype lines = 1;
    const char* const end = p + size;
    while (const void* hit = std::memchr(p, '\n', size_t(end - p))) {
        ++lines;
        p = static_cast<const char*>(hit) + 1;
    }
    return lines;
}

struct Child {
    std::int64_t launchNs = 0; // CLOCK_MONOTONIC just before posix_spawn
    double wallMs = 0;
    int status = 0;
    std::string out;
};

// Runs `argv` in `folder` with `env`, stdout to `outFile` (read back), stderr discarded.
Child spawn(const std::vector<std::string>& argv, const std::string& folder,
            const std::vector<std::string>& env, const std::string& outFile) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (!folder.empty())
        posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    Child child;
    pid_t pid = 0;
    const std::int64_t t0 = nowNs();
    child.launchNs = t0;
    if (posix_spawn(&pid, args[0], &actions, nullptr, args.data(),
                    env.empty() ? environ : envp.data()) != 0)
        fail("cannot start " + argv[0]);
    posix_spawn_file_actions_destroy(&actions);
    rusage usage{};
    // A child that never gets idle (a box nobody answers) is stopped after two minutes.
    std::mutex lock;
    std::condition_variable ended;
    bool exited = false;
    std::thread watchdog([&] {
        std::unique_lock<std::mutex> guard(lock);
        if (!ended.wait_for(guard, std::chrono::minutes(2), [&] { return exited; }))
            kill(pid, SIGKILL);
    });
    pid_t r = 0;
    do
        r = wait4(pid, &child.status, 0, &usage);
    while (r < 0 && errno == EINTR);
    child.wallMs = double(nowNs() - t0) / 1e6;
    {
        const std::lock_guard<std::mutex> guard(lock);
        exited = true;
    }
    ended.notify_one();
    watchdog.join();
    if (r != pid)
        fail("wait4 failed");
    QFile out(QString::fromStdString(outFile));
    if (out.open(QIODevice::ReadOnly))
        child.out = out.readAll().trimmed().toStdString();
    return child;
}

double catMs(const std::string& file) {
    return spawn({"/bin/cat", file}, {}, {}, "/dev/null").wallMs;
}

// Reads the whole file into a buffer allocated for it, untouched before the read (as a
// loader's is: the read brings its pages in), and counts the lines.
double readAndCountMs(const std::string& file, qsizetype* lines) {
    const std::int64_t t0 = nowNs();
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        fail("cannot open " + file);
    struct stat st {};
    fstat(fd, &st);
    const qsizetype size = st.st_size;
    const std::unique_ptr<char[]> bytes(new char[size_t(std::max<qsizetype>(size, 1))]);
    qsizetype done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, bytes.get() + done, size_t(size - done));
        if (n <= 0)
            fail("short read on " + file);
        done += n;
    }
    ::close(fd);
    *lines = countLines(bytes.get(), size);
    return double(nowNs() - t0) / 1e6;
}

// The count alone, over bytes already in memory.
double countMs(const QByteArray& bytes) {
    const std::int64_t t0 = nowNs();
    volatile qsizetype lines = countLines(bytes.constData(), bytes.size());
    (void)lines;
    return double(nowNs() - t0) / 1e6;
}

// --- Test files ----------------------------------------------------------------------------

QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        fail("cannot read " + path.toStdString());
    return f.readAll();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size())
        fail("cannot write " + path.toStdString());
}

// `unit` repeated up to `size` bytes; the last copy cut after a line end.
void writeRepeated(const QString& path, const QByteArray& unit, qsizetype size) {
    if (benchsupport::writeRepeated(path, unit, size) < 0)
        fail("cannot write " + path.toStdString());
}

struct Row {
    std::string name;
    QString file;    // becomes CCAM.TXT
    QString oldList; // becomes GYNECO.TXT
    int runs;
    bool wholeStartup = false;     // also shown as a whole start-up against the empty window's
    QByteArray ini = {};           // the settings file the run starts with (none when empty)
    const char* against = nullptr; // a workbook: the row of its edition's text, measured before
    // An archive: the size of the workbook inside, which the read inflates and reads at random
    // (the memory goal's basis; 0: the file's own size).
    qint64 inflatedBytes = 0;
};

// --- The program's runs ----------------------------------------------------------------------

struct Startup {
    double paintedMs = 0; // launch to the first frame of those the window settles on
    long peakKiB = 0;
};

long peakOf(pid_t pid) {
    QFile f(QStringLiteral("/proc/%1/status").arg(pid));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    return -1;
}

// A frame is settled once no frame unseen before has come for this long: the search box's caret
// blinks every half second, so both of its frames are seen within it.
constexpr std::int64_t kSettledNs = 1'300'000'000;
constexpr std::int64_t kGiveUpNs = 120'000'000'000;

class Launcher {
public:
    Launcher(const QString& root, const QString& program, const std::string& display)
        : m_root(root), m_frames(display) {
        if (!m_frames.connected())
            fail("cannot reach the X server " + display);
        m_folder = root + QStringLiteral("/run");
        QDir().mkpath(m_folder);
        QDir().mkpath(root + QStringLiteral("/home/.config"));
        QDir().mkpath(root + QStringLiteral("/runtime"));
        ::chmod(QFile::encodeName(root + QStringLiteral("/runtime")).constData(), 0700);
        // The program under its own name in the folder, so that its settings are beside it.
        m_program = m_folder + QStringLiteral("/vantori");
        QFile::remove(m_program);
        if (!QFile::copy(program, m_program))
            fail("cannot copy " + program.toStdString());
        const std::string r = root.toStdString();
        m_env = {"QT_QPA_PLATFORM=xcb",
                 "DISPLAY=" + display,
                 "HOME=" + r + "/home",
                 "XDG_CONFIG_HOME=" + r + "/home/.config",
                 "XDG_RUNTIME_DIR=" + r + "/runtime",
                 "LANG=fr_FR.UTF-8",
                 "PATH=/usr/bin:/bin"};
        if (const char* v = std::getenv("XAUTHORITY"))
            m_env.push_back(std::string("XAUTHORITY=") + v);
    }

    // Puts `file` and `oldList` in the folder as CCAM.TXT and GYNECO.TXT (hard links, or
    // copies across file systems); empty names give empty files.
    void place(const QString& file, const QString& oldList, const QByteArray& ini = {}) {
        placeOne(file, QStringLiteral("CCAM.TXT"));
        placeOne(oldList, QStringLiteral("GYNECO.TXT"));
        QFile::remove(m_folder + QStringLiteral("/vantori.INI"));
        if (!ini.isEmpty())
            writeFile(m_folder + QStringLiteral("/vantori.INI"), ini);
    }

    // Launches the program, watches its window's frames until they settle, reads its peak
    // memory, kills it. About 50 lines: the launch, the watch and the end of one run.
    Startup run() {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const QByteArray folder = QFile::encodeName(m_folder);
        posix_spawn_file_actions_addchdir_np(&actions, folder.constData());
        const std::string program = m_program.toStdString();
        char* args[] = {const_cast<char*>(program.c_str()), nullptr};
        std::vector<char*> envp;
        for (const std::string& e : m_env)
            envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);
        pid_t pid = 0;
        const std::int64_t launch = nowNs();
        if (posix_spawn(&pid, args[0], &actions, nullptr, args, envp.data()) != 0)
            fail("cannot start " + program);
        posix_spawn_file_actions_destroy(&actions);

        // Each frame as first seen; the run ends once none unseen before comes for a while.
        std::vector<std::pair<std::int64_t, std::uint64_t>> frames;
        std::set<std::uint64_t> seen;
        std::optional<std::uint32_t> window;
        std::int64_t lastNew = launch;
        for (std::int64_t now = launch; now - lastNew < kSettledNs; now = nowNs()) {
            if (now - launch > kGiveUpNs || waitpid(pid, nullptr, WNOHANG) == pid)
                fail("the program's window never settled (or the program ended)");
            if (!window)
                window = m_frames.windowOf(pid);
            const std::optional<std::uint64_t> f = window ? m_frames.frame(*window) : std::nullopt;
            const std::int64_t at = nowNs();
            if (f && seen.insert(*f).second)
                lastNew = at;
            if (f)
                frames.emplace_back(at, *f);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        Startup s;
        s.peakKiB = peakOf(pid);
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        if (frames.empty())
            fail("the program showed no window");
        // The frames of the settled window: those seen in its last stretch.
        std::set<std::uint64_t> settled;
        for (auto it = frames.rbegin();
             it != frames.rend() && frames.back().first - it->first < kSettledNs - 100'000'000;
             ++it)
            settled.insert(it->second);
        for (const auto& [at, f] : frames)
            if (settled.count(f)) {
                s.paintedMs = double(at - launch) / 1e6;
                break;
            }
        return s;
    }

private:
    void placeOne(const QString& source, const QString& name) {
        const QString target = m_folder + u'/' + name;
        QFile::remove(target);
        if (source.isEmpty()) {
            writeFile(target, {});
            return;
        }
        if (::link(QFile::encodeName(source).constData(), QFile::encodeName(target).constData()) !=
                0 &&
            !QFile::copy(source, target))
            fail("cannot place " + source.toStdString());
    }

    QString m_root;
    QString m_folder;
    QString m_program;
    std::vector<std::string> m_env;
    XFrames m_frames;
};

} // namespace

namespace {

struct Options {
    int runs = 0; // 0: each row's own
    QString dir;
    QStringList rows;
};

Options parse(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const QString a = QString::fromLocal8Bit(argv[i]);
        if (a == QLatin1String("--runs") && i + 1 < argc)
            o.runs = std::atoi(argv[++i]);
        else if (a == QLatin1String("--dir") && i + 1 < argc)
            o.dir = QString::fromLocal8Bit(argv[++i]);
        else
            o.rows << a;
    }
    return o;
}

// The row the workbooks' rows are measured against: the same edition as tab-separated text.
const char* const kTextRow = "sample 2.5 MB start-up";

// The test files, written once per run of the bench; a table of rows, one line each.
std::vector<Row> makeRows(const QString& dir) {
    const QString examples = QStringLiteral(VANTORI_EXAMPLES);
    const QByteArray ccam = readFile(examples + QStringLiteral("/CCAM.TXT"));
    QByteArray lfOnly = ccam;
    lfOnly.replace("\r\n", "\n");
    const auto path = [&](const char* name) { return dir + u'/' + QLatin1String(name); };
    writeRepeated(path("ccam30"), ccam, 30'000'000);
    writeRepeated(path("ccam300"), ccam, 300'000'000);
    writeRepeated(path("lf30"), lfOnly, 30'000'000);
    writeRepeated(path("lf300"), lfOnly, 300'000'000);
    writeFile(path("breaks20"), QByteArray(20'000'000, '\n'));
    QByteArray line;
    const QByteArray piece = "JKHD001\t\tColposcopie avec biopsie, \xe9l\xe9ment \x80 12,50 ";
    while (line.size() < 10'000'000)
        line += piece;
    writeFile(path("line10"), line);
    const QString gyneco = examples + QStringLiteral("/GYNECO.TXT");
    // The whole edition as the publisher's workbook: the .xls is the one inside the archive.
    const QString workbooks = examples + QStringLiteral("/workbooks/");
    const QByteArray archiveBytes = readFile(workbooks + QStringLiteral("CCAM.zip"));
    const sheets::ZipArchive archive(archiveBytes);
    const QByteArray inflated = archive.read(archive.entries().front(), qint64(1) << 30);
    writeFile(path("ccam.xls"), inflated);
    // The act's card shown from the start: its index is made after the first paint.
    const QByteArray card = "[OPTIONS]\r\nFICHE=1\r\n";
    return {
        {"sample 2.5 MB start-up", examples + QStringLiteral("/CCAM.TXT"), gyneco, 9, true},
        {"sample 2.5 MB, card", examples + QStringLiteral("/CCAM.TXT"), gyneco, 9, false, card},
        {"CCAM x 30 MB", path("ccam30"), {}, 7},
        {"CCAM x 300 MB", path("ccam300"), {}, 5},
        {"CCAM x 300 MB, card", path("ccam300"), {}, 5, false, card},
        {"LF-only 30 MB", path("lf30"), {}, 7},
        {"LF-only 300 MB", path("lf300"), {}, 5},
        {"only LF 20 MB", path("breaks20"), {}, 7},
        {"one 10 MB line", path("line10"), {}, 7},
        // Named CCAM.TXT like the others: recognised by their content.
        {"edition 78 .xls", path("ccam.xls"), gyneco, 9, false, {}, kTextRow},
        {"edition 78 .xlsx",
         workbooks + QStringLiteral("CCAM.xlsx"),
         gyneco,
         9,
         false,
         {},
         kTextRow},
        // As Excel saves a workbook: the texts in xl/sharedStrings.xml (openpyxl writes them in
        // the cells).
        {"edition 78 .xlsx, shared strings",
         workbooks + QStringLiteral("CCAM-shared-strings.xlsx"),
         gyneco,
         9,
         false,
         {},
         kTextRow},
        {"edition 78 CCAMXLS.zip",
         workbooks + QStringLiteral("CCAM.zip"),
         gyneco,
         9,
         false,
         {},
         kTextRow,
         inflated.size()},
        {"edition 78 .ods", workbooks + QStringLiteral("CCAM.ods"), gyneco, 9, false, {}, kTextRow},
    };
}

struct Measured {
    std::vector<double> ready, empty, cat, count, read;
    std::vector<long> peak, emptyPeak;
    qsizetype bytes = 0, lines = 0;
    std::string loadBefore, loadAfter;
};

Measured measure(Launcher& launcher, const Row& row, int runs) {
    Measured m;
    m.loadBefore = loadAverage();
    const std::string file = row.file.toStdString();
    const QByteArray bytes = readFile(row.file); // warms the page cache; the count's input
    m.bytes = bytes.size();
    for (int i = 0; i < runs; ++i) {
        launcher.place({}, {});
        const Startup e = launcher.run();
        m.empty.push_back(e.paintedMs);
        m.emptyPeak.push_back(e.peakKiB);
        launcher.place(row.file, row.oldList, row.ini);
        const Startup s = launcher.run();
        m.ready.push_back(s.paintedMs);
        m.peak.push_back(s.peakKiB);
        m.cat.push_back(catMs(file));
        m.count.push_back(countMs(bytes));
        m.read.push_back(readAndCountMs(file, &m.lines));
    }
    m.loadAfter = loadAverage();
    return m;
}

double medianPeak(const std::vector<long>& v) {
    std::vector<double> d(v.begin(), v.end());
    return median(d) / 1024.0;
}

// A workbook against its edition's text: launch to painted within 3 times the text's, peak
// memory within the text's plus twice the workbook's size (of an archive, the workbook's inside
// it: the archive is let go once that is inflated).
void reportAgainst(const Row& row, const Measured& m, const Measured& text) {
    const double ratio = median(m.ready) / median(text.ready);
    const double extra = medianPeak(m.peak) - medianPeak(text.peak);
    const qint64 workbook = row.inflatedBytes > 0 ? row.inflatedBytes : m.bytes;
    const double bound = 2.0 * double(workbook) / kMiB;
    std::printf("%-24s against the text: launch x %.2f (goal <= 3) %s; peak %+.1f MiB (goal <= "
                "2 x %s = %.1f MiB) %s\n",
                "", ratio, ratio <= 3 ? "ok" : "OVER", extra,
                row.inflatedBytes > 0 ? "the workbook inflated" : "workbook", bound,
                extra <= bound ? "ok" : "OVER");
}

void report(const Row& row, const Measured& m) {
    const double ready = median(m.ready);
    const double empty = median(m.empty);
    const double net = ready - empty;
    const double cat = median(m.cat);
    const double count = median(m.count);
    const double read = median(m.read);
    const double peak = medianPeak(m.peak);
    const double emptyPeak = medianPeak(m.emptyPeak);
    const double fileMiB = double(m.bytes) / kMiB;
    std::printf("%-24s %7.1f %9lld %8.1f %7.1f %8.1f | %6.1f %6.1f %6.2f %6.2f %7.1f %6.2f | "
                "%7.1f %7.1f %6.2f | %s\n",
                row.name.c_str(), fileMiB, static_cast<long long>(m.lines), ready, empty, net, cat,
                count, ready / (cat + count), net / (cat + count), read, net / read, peak,
                peak - emptyPeak, m.bytes > 0 ? (peak - emptyPeak) / fileMiB : 0.0,
                (m.loadBefore + " -> " + m.loadAfter).c_str());
    if (row.wholeStartup)
        std::printf("%-24s whole start-up (both sample files) %.1f ms; empty window %.1f ms; "
                    "ratio %.2f\n",
                    "", ready, empty, ready / empty);
}

} // namespace

int main(int argc, char** argv) {
    const Options options = parse(argc, argv);
    std::unique_ptr<QTemporaryDir> temporary;
    QString root = options.dir;
    if (root.isEmpty()) {
        temporary = std::make_unique<QTemporaryDir>();
        if (!temporary->isValid())
            fail("no temporary folder");
        root = temporary->path();
    }
    QDir().mkpath(root + QStringLiteral("/data"));
    const std::vector<Row> rows = makeRows(root + QStringLiteral("/data"));
    std::unique_ptr<XServer> own;
    std::string display = qgetenv("DISPLAY").toStdString();
    if (display.empty()) {
        own = std::make_unique<XServer>(1600, 1000);
        display = own->display();
        if (display.empty())
            fail("no X server: DISPLAY is empty and Xvfb could not be started");
    }
    Launcher launcher(root, QStringLiteral(VANTORI_PROGRAM), display);

    std::printf("bench_startup: the shipped program (%s), fresh process, launch to its window "
                "painted as it settles, read from the X server %s (%s); nproc %ld\n",
                VANTORI_PROGRAM, display.c_str(),
                own ? (own->managed() ? "the bench's Xvfb with openbox"
                                      : "the bench's Xvfb, no window manager")
                    : "DISPLAY",
                sysconf(_SC_NPROCESSORS_ONLN));
    std::printf(
        "medians in ms; launch = launch to painted, what the user waits for; empty = the same "
        "with empty files; ready = launch - empty;\ncat = cat FILE >/dev/null; x launch, "
        "x ready = launch, ready / (cat + count); x = ready / (read + count);\npeak = the "
        "child's VmHWM in MiB, net = peak - the empty window's; x file = net / file size. "
        "Goals: 30/300 MB CCAM ready <= 2 x cat+count; memory <= 1.3 (exports), <= 3 "
        "(any)\n\n");
    std::printf("%-24s %7s %9s %8s %7s %8s | %6s %6s %6s %6s %7s %6s | %7s %7s %6s | %s\n", "row",
                "MiB", "lines", "launch", "empty", "ready", "cat", "count", "x lnch", "x rdy",
                "read+c", "x", "peak", "net", "x file", "load average before -> after");
    std::map<std::string, Measured> measured;
    for (const Row& row : rows) {
        if (!options.rows.isEmpty()) {
            bool wanted = false;
            for (const QString& r : options.rows)
                wanted |= QString::fromStdString(row.name).contains(r, Qt::CaseInsensitive);
            if (!wanted)
                continue;
        }
        const int runs = options.runs > 0 ? options.runs : row.runs;
        // The text a workbook is measured against, in this run, when its own row was left out.
        if (row.against && !measured.count(row.against))
            for (const Row& text : rows)
                if (text.name == row.against)
                    measured[text.name] = measure(launcher, text, runs);
        const Measured m = measure(launcher, row, runs);
        report(row, m);
        if (row.against)
            reportAgainst(row, m, measured[row.against]);
        measured[row.name] = m;
        std::fflush(stdout);
    }
    return 0;
}
