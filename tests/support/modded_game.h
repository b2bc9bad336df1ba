// A game folder as modders have it, small: four base archives and the mods
// around them. !hdkits.big and 0stadium.big sort first and override names of
// data03.big and data02.big; realfaces.big sorts after the base and loses most
// of its names to data01.big; menufix.big is damaged, stadiums_hd_2024.big has a
// name longer than a slot holds and chants.big holds only sounds, a type the
// fat has none for. !hdkits.big holds one name twice.
#pragma once

#include <filesystem>

namespace zelvor {

// The counts that the folder is made of.
struct ModdedGameCounts {
    static constexpr int kBaseEntries = 1000;     // in each dataNN.big
    static constexpr int kKitOverrides = 300;     // of data03.big, by !hdkits.big
    static constexpr int kKitNew = 20;            // more in !hdkits.big, one of them twice
    static constexpr int kStadiumOverrides = 40;  // of data02.big, by 0stadium.big
    static constexpr int kStadiumNew = 10;
    static constexpr int kFacesLost = 500;  // of realfaces.big, to data01.big
    static constexpr int kFacesNew = 20;
    static constexpr int kChants = 5000;  // .wav entries of chants.big
};

// Writes the archives of the folder into `dir`, which exists.
void WriteModdedGame(const std::filesystem::path& dir);

}  // namespace zelvor
