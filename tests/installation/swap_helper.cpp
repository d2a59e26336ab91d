// What a user does to a root who runs the program in their home: swaps two names of their own
// tree, a folder and a link, in a loop (renameat2 RENAME_EXCHANGE), as fast as the system lets
// them, until the given time has passed or the test closes its input.

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: swap_helper NOM1 NOM2 MILLISECONDES\n");
        return 64;
    }
    const auto end = std::chrono::steady_clock::now() +
                     std::chrono::milliseconds(std::strtol(argv[3], nullptr, 10));
    long swaps = 0;
    std::printf("pret\n");
    std::fflush(stdout);
    while (std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 1000; ++i)
            if (::renameat2(AT_FDCWD, argv[1], AT_FDCWD, argv[2], RENAME_EXCHANGE) == 0)
                ++swaps;
        struct pollfd input {
            0, POLLIN, 0
        };
        if (::poll(&input, 1, 0) > 0)
            break;
    }
    std::printf("%ld\n", swaps);
    return swaps > 0 ? 0 : 1;
}
