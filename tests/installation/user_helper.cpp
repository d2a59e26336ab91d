// What another user, or another program, does to a file while the program uses it:
//   user_helper echanger NOM1 NOM2 MILLISECONDES
//     swaps two names of a tree, a folder and a link, in a loop (renameat2 RENAME_EXCHANGE) as
//     fast as the system lets it, as a user does to a root who runs the program in their home;
//   user_helper grandir FICHIER MILLISECONDES
//     makes the file grow by 64 MiB each time someone reads it (a sparse file: nothing on the
//     disk), so that its reader always finds more, as with a log written faster than it is read.
//     Where the system lets it (root: fanotify's permission events) each read waits until the
//     file has grown, whatever the machine's load; elsewhere it answers the reads as soon as it
//     hears of them (inotify), which a quick reader can outrun.
// Each prints "pret" once it has begun, runs until the time has passed or the test closes its
// input, then prints how many steps it made.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <sys/fanotify.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool toldToStop() {
    struct pollfd input {
        0, POLLIN, 0
    };
    return ::poll(&input, 1, 0) > 0;
}

} // namespace

int main(int argc, char** argv) {
    const bool swap = argc == 5 && std::strcmp(argv[1], "echanger") == 0;
    const bool grow = argc == 4 && std::strcmp(argv[1], "grandir") == 0;
    if (!swap && !grow) {
        std::fprintf(stderr, "usage: user_helper echanger NOM1 NOM2 MILLISECONDES\n"
                             "       user_helper grandir FICHIER MILLISECONDES\n");
        return 64;
    }
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(std::strtol(argv[argc - 1], nullptr, 10));
    const int fd = grow ? ::open(argv[2], O_WRONLY | O_CREAT | O_CLOEXEC, 0644) : -1;
    int held = grow ? ::fanotify_init(FAN_CLASS_CONTENT | FAN_CLOEXEC, O_RDONLY) : -1;
    if (held >= 0 && ::fanotify_mark(held, FAN_MARK_ADD, FAN_ACCESS_PERM, AT_FDCWD, argv[2]) < 0) {
        ::close(held);
        held = -1;
    }
    const int reads = grow && held < 0 ? ::inotify_init1(IN_CLOEXEC) : held;
    if (grow &&
        (fd < 0 || reads < 0 || (held < 0 && ::inotify_add_watch(reads, argv[2], IN_ACCESS) < 0)))
        return 1;
    struct stat st {};
    off_t size = grow && ::fstat(fd, &st) == 0 ? st.st_size : 0;
    long steps = 0;
    std::printf("pret\n");
    std::fflush(stdout);
    while (std::chrono::steady_clock::now() < end && !toldToStop()) {
        if (swap) {
            for (int i = 0; i < 1000; ++i)
                steps += ::renameat2(AT_FDCWD, argv[2], AT_FDCWD, argv[3], RENAME_EXCHANGE) == 0;
            continue;
        }
        struct pollfd read {
            reads, POLLIN, 0
        };
        alignas(fanotify_event_metadata) char events[4096];
        ssize_t got = ::poll(&read, 1, 10) > 0 ? ::read(reads, events, sizeof events) : ssize_t(-1);
        if (got <= 0)
            continue;
        // Up to 1 TiB, which a sparse file holds on any file system the tests use.
        if (size < (off_t(1) << 40) && ::ftruncate(fd, size + (off_t(64) << 20)) == 0) {
            size += off_t(64) << 20;
            ++steps;
        }
        // A held read goes on once the file has grown.
        for (auto* event = reinterpret_cast<fanotify_event_metadata*>(events);
             held >= 0 && FAN_EVENT_OK(event, got); event = FAN_EVENT_NEXT(event, got)) {
            const fanotify_response allow{event->fd, FAN_ALLOW};
            if (::write(held, &allow, sizeof allow) < 0)
                return 1;
            ::close(event->fd);
        }
    }
    std::printf("%ld\n", steps);
    return steps > 0 ? 0 : 1;
}
