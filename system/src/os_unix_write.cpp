#include "system/os.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// The seam's POSIX writes: the settings file's read-modify-write and an export's replacement.
// Every folder is walked through descriptors, one name at a time, so that no name is looked up
// twice. A superuser writing in a tree another user owns does the whole write in a short-lived
// child that has taken that user's identity first: the kernel then refuses what the user could
// not do, and what is made is the user's without any chown. In a tree that is root's own, the
// walk follows only the links root's own folders hold, and never a name another user could
// change.
namespace os {

namespace {

constexpr int kLinkDepth = 40;
constexpr int kLockWait = 3000; // ms during which no write ends: past it the write gives up
constexpr qsizetype kSettingsCap = qsizetype(64) << 20;
const QByteArray kTemporarySuffix = QByteArrayLiteral(".vantori-tmp");

// A descriptor closed when it goes.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Fd& operator=(Fd&& other) noexcept {
        if (this != &other) {
            reset();
            fd_ = other.fd_;
            other.fd_ = -1;
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    /// Closes it now, for the caller to see whether the close failed.
    int close() {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    void reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }
    int fd_;
};

using Names = std::deque<QByteArray>;

Names namesOf(const QByteArray& path) {
    Names names;
    for (const QByteArray& name : path.split('/'))
        if (!name.isEmpty() && name != ".")
            names.push_back(name);
    return names;
}

Fd openRoot() {
    return Fd(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

Fd openFolder(int at, const QByteArray& name) {
    return Fd(::openat(at, name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

QByteArray linkText(int at, const QByteArray& name) {
    QByteArray text(4096, '\0');
    const ssize_t n = ::readlinkat(at, name.constData(), text.data(), size_t(text.size()));
    return n > 0 && n < text.size() ? text.left(n) : QByteArray();
}

// Puts the names of a link's text in the place of the link's own name; an absolute text starts
// again from the root folder.
bool followLink(Fd& folder, Names& names, const QByteArray& text, int& links) {
    if (text.isEmpty() || ++links > kLinkDepth)
        return false;
    names.pop_front();
    const Names more = namesOf(text);
    names.insert(names.begin(), more.begin(), more.end());
    if (text.startsWith('/'))
        folder = openRoot();
    return folder.valid();
}

// A folder a superuser walks as himself: root's own. Whatever another user owns below it, or
// could put in it, is met through descriptors that follow no link and checked for its owner, so
// that root only ever goes on into root's own folders, or hands the walk to that user.
bool rootsOwn(const struct stat& st) {
    return S_ISDIR(st.st_mode) && st.st_uid == 0;
}

// Where a write's walk goes on from, and as whom.
struct Start {
    Fd folder;            // the folder the rest of the walk starts from
    Names rest;           // the names below it, the file's last
    bool strict = false;  // root in root's own tree: no link followed, every folder root's
    bool asOwner = false; // done by a child that takes the owner's identity first
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups; // the owner's own groups, as a login gives them
};

// The owner's primary group and groups from the user database, asked before any fork; an owner
// the database does not know gets the group of what they own, and no other.
void takeIdentityOf(uid_t uid, gid_t fileGroup, Start& start) {
    start.asOwner = true;
    start.uid = uid;
    start.gid = fileGroup;
    start.groups.clear();
    struct passwd account {};
    struct passwd* found = nullptr;
    std::vector<char> buffer(16384);
    if (::getpwuid_r(uid, &account, buffer.data(), buffer.size(), &found) != 0 || !found)
        return;
    start.gid = found->pw_gid;
    int count = 64;
    auto groups = std::vector<gid_t>(size_t(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(size_t(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0)
            count = 0;
    }
    groups.resize(size_t(std::max(count, 0)));
    start.groups = groups;
}

// The superuser's walk from the root folder: through root's own folders, following only the
// links root owns, up to the first entry another user owns (a folder, or a link, the file's
// included), from which the rest is done as that user. Nothing, with errno, when a folder
// changes under the walk or cannot be opened.
std::optional<Start> startAsRoot(Names names) {
    Start start;
    start.folder = openRoot();
    int links = 0;
    while (!names.empty()) {
        struct stat here {};
        if (!start.folder.valid() || ::fstat(start.folder.get(), &here) != 0)
            return std::nullopt;
        if (!rootsOwn(here)) {
            errno = EACCES;
            return std::nullopt;
        }
        const QByteArray name = names.front();
        struct stat st {};
        if (::fstatat(start.folder.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno != ENOENT)
                return std::nullopt;
            break; // made below, by root, in root's own folder
        }
        if (st.st_uid != 0 && (names.size() > 1 || S_ISLNK(st.st_mode))) {
            takeIdentityOf(st.st_uid, st.st_gid, start);
            break;
        }
        if (S_ISLNK(st.st_mode)) {
            if (!followLink(start.folder, names, linkText(start.folder.get(), name), links)) {
                errno = ELOOP;
                return std::nullopt;
            }
            continue;
        }
        if (names.size() == 1)
            break; // the file itself, in root's own folder
        Fd next = openFolder(start.folder.get(), name);
        struct stat opened {};
        if (!next.valid())
            return std::nullopt;
        if (::fstat(next.get(), &opened) != 0 || opened.st_dev != st.st_dev ||
            opened.st_ino != st.st_ino) {
            errno = EAGAIN; // changed under the walk
            return std::nullopt;
        }
        start.folder = std::move(next);
        names.pop_front();
    }
    start.strict = !start.asOwner;
    start.rest = std::move(names);
    return start;
}

// Whether the process writes with a superuser's power over other users' files: root, unless it
// is root of a user namespace that maps only one ordinary user, itself (unshare -r run by a
// user, a sandbox): everyone else's files are then beyond its capabilities, and the kernel
// checks it as the user who made the namespace.
bool superuser() {
    if (::geteuid() != 0)
        return false;
    QFile map(QStringLiteral("/proc/self/uid_map"));
    if (!map.open(QIODevice::ReadOnly))
        return true;
    const QList<QByteArray> lines = map.readAll().trimmed().split('\n');
    const QList<QByteArray> fields = lines.value(0).simplified().split(' ');
    return lines.size() != 1 || fields.size() != 3 || fields[2] != "1" || fields[1] == "0";
}

// Where the write of `path` starts from; nothing, with errno, when it cannot be done.
std::optional<Start> startOf(const QString& path) {
    const Names names = namesOf(QFile::encodeName(QDir::cleanPath(path)));
    if (names.empty()) {
        errno = EISDIR;
        return std::nullopt;
    }
    if (superuser())
        return startAsRoot(names);
    Start start;
    start.folder = openRoot();
    start.rest = names;
    return start.folder.valid() ? std::optional<Start>(std::move(start)) : std::nullopt;
}

// Runs `job` here, or in a child that first drops every identity of the superuser for the
// owner's, when the start says so. Its result, or `failed` when it could not run to its end.
int runAs(const Start& start, const std::function<int()>& job, int failed) {
    if (!start.asOwner)
        return job();
    const pid_t child = ::fork();
    if (child < 0)
        return failed;
    if (child == 0) {
        int code = failed;
        if (::setgroups(start.groups.size(), start.groups.data()) == 0 &&
            ::setresgid(start.gid, start.gid, start.gid) == 0 &&
            ::setresuid(start.uid, start.uid, start.uid) == 0 && ::geteuid() == start.uid &&
            ::getegid() == start.gid) {
            try {
                code = job();
            } catch (...) {
                code = failed;
            }
        }
        ::_exit(code);
    }
    int status = 0;
    while (::waitpid(child, &status, 0) < 0)
        if (errno != EINTR)
            return failed;
    return WIFEXITED(status) ? WEXITSTATUS(status) : failed;
}

// The folder that holds the file, and the file's name in it.
struct Place {
    Fd folder;
    QByteArray name;
};

// Walks the rest of the names from the start: each but the last is a folder, made (for its
// owner alone) when missing and `make` says so. A link is followed, as the user the walk runs
// as; in a strict walk none is, and every folder must be root's own. Nothing, with errno, when
// the walk cannot go on.
std::optional<Place> walk(const Start& start, bool make) {
    Fd here(::fcntl(start.folder.get(), F_DUPFD_CLOEXEC, 0));
    Names names = start.rest;
    int links = 0;
    while (here.valid() && !names.empty()) {
        const QByteArray name = names.front();
        struct stat st {};
        const bool found = ::fstatat(here.get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0;
        if (found && S_ISLNK(st.st_mode) && !start.strict) {
            if (!followLink(here, names, linkText(here.get(), name), links)) {
                errno = ELOOP;
                return std::nullopt;
            }
            continue;
        }
        if (names.size() == 1)
            return Place{std::move(here), name};
        names.pop_front();
        Fd next = openFolder(here.get(), name);
        if (!next.valid() && errno == ENOENT && make) {
            if (::mkdirat(here.get(), name.constData(), 0700) != 0 && errno != EEXIST)
                return std::nullopt;
            next = openFolder(here.get(), name);
        }
        if (!next.valid())
            return std::nullopt;
        struct stat opened {};
        if (start.strict && (::fstat(next.get(), &opened) != 0 || !rootsOwn(opened))) {
            errno = EACCES;
            return std::nullopt;
        }
        here = std::move(next);
    }
    if (here.valid())
        errno = EISDIR;
    return std::nullopt;
}

bool writeAll(int fd, const QByteArray& content) {
    const char* p = content.constData();
    qsizetype rest = content.size();
    while (rest > 0) {
        const ssize_t n = ::write(fd, p, size_t(rest));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        p += n;
        rest -= n;
    }
    return true;
}

// The whole of a regular file, up to `cap` bytes; nothing past it or on a read error.
std::optional<QByteArray> readAll(int fd, qsizetype cap) {
    QByteArray content;
    char block[65536];
    for (;;) {
        const ssize_t n = ::read(fd, block, sizeof block);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 || content.size() + n > cap)
            return std::nullopt;
        if (n == 0)
            return content;
        content.append(block, n);
    }
}

qint64 millisecondsNow() {
    struct timespec now {};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// What tells that a write ended: the file's identity and time.
struct FileState {
    dev_t dev = 0;
    ino_t ino = 0;
    time_t seconds = 0;
    long nanoseconds = 0;
    bool operator==(const FileState&) const = default;
};

FileState stateOf(int folder, const QByteArray& name) {
    struct stat st {};
    if (::fstatat(folder, name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {};
    return {st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec};
}

// The lock of the settings file is the kernel's lock on its folder, taken through a description
// of its own and held until the write's end: the kernel drops it when its holder dies, however
// and in whatever namespace it runs, so a live writer's lock is never taken from it and a dead
// one's never lingers. A folder the file system cannot lock that way (NFS) is locked through a
// file beside the settings file, which stays. Copies that write without pause take it in turn:
// the wait gives up only when no write has ended for kLockWait.
Fd lockFolder(int folder, const QByteArray& name) {
    Fd lock(::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    bool lockFile = false;
    qint64 deadline = millisecondsNow() + kLockWait;
    FileState last = stateOf(folder, name);
    unsigned seed = unsigned(::getpid()) ^ unsigned(millisecondsNow());
    while (lock.valid()) {
        if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0)
            return lock;
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK) {
            if (lockFile)
                break;
            lockFile = true;
            lock = Fd(::openat(folder, (name + ".lock").constData(),
                               O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
            continue;
        }
        const FileState now = stateOf(folder, name);
        if (!(now == last)) {
            last = now;
            deadline = millisecondsNow() + kLockWait;
        }
        if (millisecondsNow() > deadline)
            break;
        const struct timespec pause { 0, long(1 + ::rand_r(&seed) % 7) * 1000000 };
        ::nanosleep(&pause, nullptr);
    }
    return Fd();
}

bool isTemporaryOf(const QByteArray& entry, const QByteArray& name) {
    if (!entry.startsWith(name + '.') || !entry.endsWith(kTemporarySuffix))
        return false;
    const QByteArray number =
        entry.mid(name.size() + 1, entry.size() - name.size() - 1 - kTemporarySuffix.size());
    if (number.isEmpty() || number.size() > 10 || number.front() == '0')
        return false;
    for (const char c : number)
        if (c < '0' || c > '9')
            return false;
    return true;
}

// Under the lock no other write is under way: every temporary file of this settings file is
// what an interrupted write left, whoever made it and in whatever process namespace.
void removeTemporaries(int folder, const QByteArray& name) {
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* entries = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    std::vector<QByteArray> leftovers;
    while (const struct dirent* entry = ::readdir(entries))
        if (isTemporaryOf(QByteArray(entry->d_name), name))
            leftovers.emplace_back(entry->d_name);
    ::closedir(entries);
    for (const QByteArray& leftover : leftovers)
        ::unlinkat(folder, leftover.constData(), 0);
}

// A file the user may not write by its mode stays as it is, for a superuser too, who may write
// anything else the system lets them.
bool writableByMode(int folder, const QByteArray& name, const struct stat& st) {
    if (::faccessat(folder, name.constData(), W_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    return ::geteuid() != 0 || (st.st_mode & 0222) != 0;
}

// The content the write starts from: the file's own, else the seed's; Refused when the file is
// not one the write may replace.
ReplaceResult readOld(const Place& place, const QByteArray& seed, bool strict, QByteArray& old,
                      std::optional<struct stat>& existing) {
    const int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    Fd file(::openat(place.folder.get(), place.name.constData(), flags));
    if (!file.valid() && errno != ENOENT)
        return ReplaceResult::Refused;
    if (!file.valid() && !seed.isEmpty()) {
        file = Fd(::open(seed.constData(), strict ? flags : flags & ~O_NOFOLLOW));
        struct stat st {};
        if (!file.valid() && errno != ENOENT)
            return ReplaceResult::Refused;
        if (file.valid() && (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)))
            return ReplaceResult::Refused;
    } else if (file.valid()) {
        struct stat st {};
        if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink != 1 ||
            !writableByMode(place.folder.get(), place.name, st))
            return ReplaceResult::Refused;
        existing = st;
    }
    if (!file.valid())
        return ReplaceResult::Done;
    const std::optional<QByteArray> content = readAll(file.get(), kSettingsCap);
    if (!content)
        return ReplaceResult::Refused;
    old = *content;
    return ReplaceResult::Done;
}

// Writes the new content beside the file and renames it over the old one.
ReplaceResult putInPlace(const Place& place, const QByteArray& content,
                         const std::optional<struct stat>& old) {
    const int folder = place.folder.get();
    const QByteArray temporary =
        place.name + '.' + QByteArray::number(qint64(::getpid())) + kTemporarySuffix;
    const int fd =
        ::openat(folder, temporary.constData(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, old ? 0600 : 0666);
    if (fd < 0)
        return ReplaceResult::Failed;
    ReplaceResult result = ReplaceResult::Done;
    if (old) {
        // Owner first: a change of owner clears the set-id bits that the mode then restores.
        if ((old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
            ::fchown(fd, old->st_uid, old->st_gid) != 0)
            result = ReplaceResult::Refused;
        else if (::fchmod(fd, old->st_mode & 07777) != 0)
            result = ReplaceResult::Refused;
    }
    if (result == ReplaceResult::Done && (!writeAll(fd, content) || ::fsync(fd) != 0))
        result = ReplaceResult::Failed;
    if (::close(fd) != 0 && result == ReplaceResult::Done)
        result = ReplaceResult::Failed;
    if (result == ReplaceResult::Done &&
        ::renameat(folder, temporary.constData(), folder, place.name.constData()) != 0)
        result = ReplaceResult::Failed;
    if (result != ReplaceResult::Done) {
        ::unlinkat(folder, temporary.constData(), 0);
        return result;
    }
    // The folder's entry of the renamed file reaches the disk too, so that a power cut after
    // the write returned cannot bring the old file back.
    ::fsync(folder);
    return result;
}

ReplaceResult settingsWrite(const Start& start, const SettingsWrite& write,
                            const QByteArray& seed) {
    const std::optional<Place> place = walk(start, write.makeFolders);
    if (!place)
        return ReplaceResult::Failed;
    const Fd lock = lockFolder(place->folder.get(), place->name);
    if (!lock.valid())
        return ReplaceResult::Failed;
    removeTemporaries(place->folder.get(), place->name);
    QByteArray old;
    std::optional<struct stat> existing;
    const ReplaceResult read = readOld(*place, seed, start.strict, old, existing);
    if (read != ReplaceResult::Done)
        return read;
    const std::optional<QByteArray> updated = write.update(old);
    if (!updated)
        return ReplaceResult::Refused;
    return putInPlace(*place, *updated, existing);
}

// A short name of its own beside the target, which a long target name still leaves room for.
Fd exportTemporary(int folder, QByteArray& name) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        unsigned char random[6] = {};
        if (::getrandom(random, sizeof random, 0) != qsizetype(sizeof random))
            return Fd();
        name = QByteArrayLiteral(".vantori-export-");
        for (const unsigned char r : random)
            name += kLetters[r % (sizeof kLetters - 1)];
        Fd fd(::openat(folder, name.constData(),
                       O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
        if (fd.valid() || errno != EEXIST)
            return fd;
    }
    return Fd();
}

int exportWrite(const Start& start, const QByteArray& bytes) {
    const std::optional<Place> place = walk(start, false);
    if (!place)
        return errno != 0 ? errno : EIO;
    const int folder = place->folder.get();
    struct stat existing {};
    const bool exists =
        ::fstatat(folder, place->name.constData(), &existing, AT_SYMLINK_NOFOLLOW) == 0;
    if (exists && S_ISDIR(existing.st_mode))
        return EISDIR;
    QByteArray temporary;
    Fd fd = exportTemporary(folder, temporary);
    if (!fd.valid())
        return errno;
    // A new file gets the usual rights (0666 less the umask), an existing one keeps its own.
    int failure = 0;
    if ((exists && S_ISREG(existing.st_mode) &&
         ::fchmod(fd.get(), existing.st_mode & 07777) != 0) ||
        !writeAll(fd.get(), bytes) || ::fsync(fd.get()) != 0)
        failure = errno;
    if (fd.close() != 0 && failure == 0)
        failure = errno;
    if (failure == 0 &&
        ::renameat(folder, temporary.constData(), folder, place->name.constData()) != 0)
        failure = errno;
    if (failure != 0)
        ::unlinkat(folder, temporary.constData(), 0);
    return failure;
}

} // namespace

ReplaceResult writeSettings(const SettingsWrite& write) {
    std::optional<Start> start = startOf(write.path);
    if (!start)
        return ReplaceResult::Refused;
    const QByteArray seed = QFile::encodeName(write.seed);
    const int code = runAs(
        *start, [&] { return int(settingsWrite(*start, write, seed)); },
        int(ReplaceResult::Refused));
    if (code < int(ReplaceResult::Done) || code > int(ReplaceResult::Failed))
        return ReplaceResult::Failed;
    return ReplaceResult(code);
}

int replaceFile(const QString& path, const QByteArray& bytes) {
    std::optional<Start> start = startOf(QFileInfo(path).absoluteFilePath());
    if (!start)
        return errno != 0 ? errno : EACCES;
    const int failure = runAs(
        *start, [&] { return exportWrite(*start, bytes); }, EACCES);
    return failure;
}

} // namespace os
