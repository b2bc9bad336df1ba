// make-modded-game DIR: writes the modded game folder of the tests
// (tests/support/modded_game.h) into DIR, making it if need be, to try
// zelvor-cli on (scripts/try-modded).
#include <cstdio>
#include <exception>
#include <filesystem>

#include "tests/support/modded_game.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-modded-game DIR\n");
        return 64;
    }
    try {
        std::filesystem::create_directories(argv[1]);
        zelvor::WriteModdedGame(argv[1]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "make-modded-game: %s\n", error.what());
        return 1;
    }
    return 0;
}
