/*
 * Builds the archives in memory with BigBuilder and writes each into the given folder. The base
 * archives and the mods that clash with them take their names from the same helper, so that an
 * override matches a base name exactly. One archive is cut off after it is built, to make a
 * damaged directory. The first file that cannot be written ends the work with an exception, and
 * the files written before it stay.
 */
#include "tests/support/modded_game.h"

#include <fstream>
#include <stdexcept>
#include <string>

#include "tests/support/big_builder.h"

namespace zelvor {

namespace {

using C = ModdedGameCounts;

std::string BaseName(int archive, int i) {
    return "data/base" + std::to_string(archive) + "/file" + std::to_string(i) + ".fsh";
}

void Write(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open leaves the stream failed too, so a folder that does not exist also ends here.
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

void WriteModdedGame(const std::filesystem::path& dir) {
    for (int archive = 1; archive <= 4; ++archive) {
        BigBuilder base;
        for (int i = 0; i < C::kBaseEntries; ++i) base.Add(BaseName(archive, i));
        Write(dir / ("data0" + std::to_string(archive) + ".big"), base.Build());
    }
    BigBuilder kits;
    for (int i = 0; i < C::kKitOverrides; ++i) kits.Add(BaseName(3, i));
    // With kKitNew at 20 this adds hd0 to hd18; the second hd0 below is the 20th entry.
    for (int i = 0; i < C::kKitNew - 1; ++i) kits.Add("data/kits/hd" + std::to_string(i) + ".fsh");
    kits.Add("data/kits/hd0.fsh");
    Write(dir / "!hdkits.big", kits.Build());

    BigBuilder stadium;
    for (int i = 0; i < C::kStadiumOverrides; ++i) stadium.Add(BaseName(2, i));
    for (int i = 0; i < C::kStadiumNew; ++i)
        stadium.Add("data/stadium/s" + std::to_string(i) + ".fsh");
    Write(dir / "0stadium.big", stadium.Build());

    BigBuilder faces;
    for (int i = 0; i < C::kFacesLost; ++i) faces.Add(BaseName(1, i));
    for (int i = 0; i < C::kFacesNew; ++i) faces.Add("data/faces/f" + std::to_string(i) + ".fsh");
    Write(dir / "realfaces.big", faces.Build());

    // The directory claims 30 entries and ends inside the name of the 11th.
    BigBuilder menu;
    for (int i = 0; i < 11; ++i) menu.Add("data/menu/m" + std::to_string(i) + ".fsh");
    Bytes damaged = menu.EntryCount(30).Build();
    std::size_t end = 16;
    for (int i = 0; i < 10; ++i)
        end += 8 + std::string("data/menu/m" + std::to_string(i) + ".fsh").size() + 1;
    // Each of the first ten entries takes 8 bytes, a 16 character name and its terminator, 25 in
    // all, so end is 16 + 250 = 266. The cut at 279 keeps the 8 bytes before the 11th name and
    // only its first five characters, "data/".
    damaged.resize(end + 8 + 5);
    Write(dir / "menufix.big", damaged);

    Write(dir / "stadiums_hd_2024.big", BigBuilder().Add("data/stadium/hd.fsh").Build());

    BigBuilder chants;
    for (int i = 0; i < C::kChants; ++i) chants.Add("data/sfx/chant" + std::to_string(i) + ".wav");
    Write(dir / "chants.big", chants.Build());
}

}  // namespace zelvor
