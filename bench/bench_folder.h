// Synthetic game folders for the benchmarks: big archives whose directories are
// complete. In most shapes the data is sparse: only the header, the directory
// and the first five bytes of every entry's data are written, the rest of each
// archive is a hole, so an install of gigabytes costs little disk. Dense shapes
// write every byte, as a real install does; that is what a run with a cold
// page cache has to be measured on.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zelvor {

struct FolderShape {
    std::string name;                // also the folder's name under the root
    int archives = 0;                // at most 99
    int entriesPerArchive = 0;       //
    std::uint32_t entrySpacing = 0;  // bytes from one entry's data to the next one's
    std::string description;
    // Every byte written (as in a real install) instead of holes between the
    // probe bytes.
    bool dense = false;
    // Every `shuffledEvery`th archive (the second, fourth, ... for 2) lays out
    // its data in an order unrelated to the directory's, as archives rewritten
    // by some tools do; 0: none.
    int shuffledEvery = 0;
    // What the entries are called: as in a game (the default, no two with
    // the same keys), or as the folders that try the report's limits name them.
    enum class Names {
        Game,
        // Every entry with an unsupported extension of its own.
        OwnExtensions,
        // Names of 60 control bytes: each archive holds 200 names of its own,
        // the 800 of the four archives before it, and 200 unsupported names
        // with control-byte extensions.
        ControlBytes,
    };
    Names names = Names::Game;

    std::int64_t TotalEntries() const {
        return static_cast<std::int64_t>(archives) * entriesPerArchive;
    }
};

// The install-size folder: 40 archives of 5,000 entries, 16 KiB apart.
FolderShape InstallShape();
// The full-capacity folder: 99 archives of 20,000 entries, 64 bytes apart.
FolderShape CapacityShape();
// The install-size folder written in full (3.1 GB of disk), half of its
// archives with shuffled data: the folder of the cold benchmark.
FolderShape DenseInstallShape();
// Every shape the warm benchmarks use: the two above and the smaller steps of
// the growth curves (each step has 4 times the entries of the one before).
std::vector<FolderShape> AllShapes();
// The shapes of the cold benchmark.
std::vector<FolderShape> ColdShapes();
// The folders of the report's benchmark beside the capacity folder: many
// unsupported extensions, and names of control bytes shared between archives.
std::vector<FolderShape> ReportShapes();
// The shape called `name` (of any list); archives is 0 when there is none.
FolderShape FindShape(std::string_view name);

// Makes sure `root`/`shape.name` holds a folder of that shape and returns its
// path. A folder made earlier for the same shape is reused; a folder of another
// shape in its place is made anew.
//
// Entry names look like a game's ("data/sceneassets/kits/a07_01234.fsh"), use
// every extension that has a type code, and no two of them in a folder share a
// name hash and a type code: a run over a generated folder refuses nothing and
// shows no message but the final one. A third of the entries are compressed.
std::filesystem::path EnsureFolder(const std::filesystem::path& root, const FolderShape& shape);

}  // namespace zelvor
