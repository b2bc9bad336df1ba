// zelvor-bench-folder ROOT SHAPE...: makes (or reuses) the generated folders of
// the named shapes under ROOT and prints their paths, for measurements outside
// the benchmark program (hyperfine over zelvor-cli, the window under Wine).
// Without a shape it lists them.
#include <cstdio>
#include <exception>

#include "bench/bench_folder.h"

using namespace zelvor;

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: zelvor-bench-folder ROOT SHAPE...\nshapes:\n");
        for (const auto& shapes : {AllShapes(), ColdShapes(), ReportShapes()}) {
            for (const FolderShape& shape : shapes) {
                std::fprintf(stderr, "  %-14s %s\n", shape.name.c_str(), shape.description.c_str());
            }
        }
        return 64;
    }
    try {
        for (int i = 2; i < argc; ++i) {
            const FolderShape shape = FindShape(argv[i]);
            if (shape.archives == 0) {
                std::fprintf(stderr, "zelvor-bench-folder: no shape called %s\n", argv[i]);
                return 64;
            }
            std::printf("%s\n", EnsureFolder(argv[1], shape).c_str());
        }
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zelvor-bench-folder: %s\n", error.what());
        return 1;
    }
    return 0;
}
