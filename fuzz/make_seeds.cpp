// Writes the generated seeds of the fuzz corpus (fuzz/seed_corpus.h).
// Usage: make_fuzz_seeds CORPUS-DIR. Rerun after changing the seeds and commit
// what it writes.
#include <cstdio>
#include <filesystem>

#include "fuzz/seed_corpus.h"

namespace zelvor {

namespace fs = std::filesystem;

}  // namespace zelvor

using namespace zelvor;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s CORPUS-DIR\n", argv[0]);
        return 64;
    }
    const fs::path corpus = argv[1];
    for (const auto& [name, bytes] : GeneratedSeeds(corpus)) {
        const fs::path path = corpus / name;
        fs::create_directories(path.parent_path());
        if (!WriteBytes(path, bytes)) {
            std::fprintf(stderr, "%s: cannot write %s\n", argv[0], path.string().c_str());
            return 1;
        }
    }
    return 0;
}
