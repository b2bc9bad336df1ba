// Writes the archives of the sample game folder: three small big archives
// whose entries look like a game's files. Some entries are RefPack-compressed
// (made of literal runs only, so they unpack to exactly the bytes given), one
// entry name stands in two archives and one entry has an extension that the
// fat has no type for, so a run over the folder shows both warnings.
//
// Usage: make-sample-game DIR   (writes data.big, dataini.big and patch.big,
// making DIR if need be)
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace zelvor {

namespace {

using Bytes = std::vector<unsigned char>;

void PutBigEndian32(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value >> 24));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

void PutLittleEndian32(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value >> 16));
    out.push_back(static_cast<unsigned char>(value >> 24));
}

Bytes BytesOf(std::string_view text) {
    return Bytes(text.begin(), text.end());
}

// RefPack: the signature 0x10 0xFB, the unpacked size (24 bits, big-endian),
// then literal runs of 4 to 112 bytes (control byte 0xE0 + count / 4 - 1) and a
// closing control byte 0xFC + the 0 to 3 bytes that are left.
Bytes RefPack(const Bytes& data) {
    Bytes out = {0x10, 0xFB};
    const auto size = static_cast<std::uint32_t>(data.size());
    out.push_back(static_cast<unsigned char>(size >> 16));
    out.push_back(static_cast<unsigned char>(size >> 8));
    out.push_back(static_cast<unsigned char>(size));
    std::size_t at = 0;
    while (data.size() - at >= 4) {
        const std::size_t run = std::min<std::size_t>(112, (data.size() - at) & ~std::size_t{3});
        out.push_back(static_cast<unsigned char>(0xE0 + run / 4 - 1));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                   data.begin() + static_cast<std::ptrdiff_t>(at + run));
        at += run;
    }
    out.push_back(static_cast<unsigned char>(0xFC + (data.size() - at)));
    out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(at), data.end());
    return out;
}

struct Entry {
    std::string name;
    Bytes data;  // as stored in the archive
};

// "BIGF", the archive size (little-endian), the entry count and the size of
// header and directory (big-endian), the directory (data offset, data size,
// name, NUL for each entry), then the data of each entry in directory order.
Bytes ArchiveBytes(const std::vector<Entry>& entries) {
    std::size_t headerSize = 16;
    for (const Entry& entry : entries) headerSize += 8 + entry.name.size() + 1;
    std::size_t archiveSize = headerSize;
    for (const Entry& entry : entries) archiveSize += entry.data.size();

    Bytes out = BytesOf("BIGF");
    PutLittleEndian32(out, static_cast<std::uint32_t>(archiveSize));
    PutBigEndian32(out, static_cast<std::uint32_t>(entries.size()));
    PutBigEndian32(out, static_cast<std::uint32_t>(headerSize));
    std::size_t offset = headerSize;
    for (const Entry& entry : entries) {
        PutBigEndian32(out, static_cast<std::uint32_t>(offset));
        PutBigEndian32(out, static_cast<std::uint32_t>(entry.data.size()));
        out.insert(out.end(), entry.name.begin(), entry.name.end());
        out.push_back(0);
        offset += entry.data.size();
    }
    for (const Entry& entry : entries) out.insert(out.end(), entry.data.begin(), entry.data.end());
    return out;
}

// A small picture in the shape of an FSH file: its header and a pattern of pixels.
Bytes Picture(std::string_view tag, unsigned char shade) {
    Bytes out = BytesOf("SHPI");
    PutLittleEndian32(out, 16 + 8 + 16 + 64);
    PutLittleEndian32(out, 1);
    out.insert(out.end(), {'G', '3', '5', '4'});
    out.insert(out.end(), tag.begin(), tag.end());
    PutLittleEndian32(out, 24);  // where the picture starts
    out.insert(out.end(), {0x7D, 0x00, 0x00, 0x00, 0x04, 0x00, 0x04, 0x00});
    out.insert(out.end(), 8, 0x00);
    for (int pixel = 0; pixel < 16; ++pixel) {
        out.insert(out.end(), {static_cast<unsigned char>(shade + pixel * 4), shade,
                               static_cast<unsigned char>(0xFF - pixel * 8), 0xFF});
    }
    return out;
}

// Bytes that stand for a model, a font or a shader: a tag and a counting pattern.
Bytes Blob(std::string_view tag, std::size_t size) {
    Bytes out = BytesOf(tag);
    for (std::size_t i = out.size(); i < size; ++i)
        out.push_back(static_cast<unsigned char>(i * 7));
    return out;
}

std::vector<Entry> DataArchive() {
    return {
        {"data/sceneassets/stadium/stad_01.fsh", RefPack(Picture("st01", 0x20))},
        {"data/sceneassets/stadium/stad_01.o", Blob("MDL1", 96)},
        {"data/loc/eng.loc", RefPack(BytesOf("MENU_PLAY=Play Match\n"
                                             "MENU_SEASON=Season\n"
                                             "MENU_OPTIONS=Options\n"
                                             "MENU_QUIT=Quit\n"))},
        {"data/fonts/scoreboard.ttf", Blob(std::string_view("\x00\x01\x00\x00", 4), 64)},
        {"data/shaders/pitch.shd", BytesOf("shader pitch\n{\n  texture grass\n  repeat 8 8\n}\n")},
    };
}

std::vector<Entry> DataIniArchive() {
    return {
        {"dataini/teams.ini", BytesOf("[Team1]\nName=Harbour City\nStadium=1\n"
                                      "[Team2]\nName=Northfield Rovers\nStadium=2\n")},
        {"dataini/players.ini",
         RefPack(BytesOf("[Player1]\nName=A. Keeper\nTeam=1\nPosition=GK\n"
                         "[Player2]\nName=B. Striker\nTeam=2\nPosition=ST\n"))},
        {"dataini/cmn/leagues.dat", Blob("LGE\x01", 48)},
        {"readme.md", BytesOf("# Sample archives\n\nMade for trying out Zelvor.\n")},
        {"dataini/cmn/controls.txt", BytesOf("PASS=A\nSHOOT=B\nSPRINT=R1\n")},
    };
}

// A patch that replaces the English texts (the same name as in data.big) and
// brings a second stadium.
std::vector<Entry> PatchArchive() {
    return {
        {"data/loc/eng.loc", BytesOf("MENU_PLAY=Kick Off\n"
                                     "MENU_SEASON=Season\n"
                                     "MENU_OPTIONS=Settings\n"
                                     "MENU_QUIT=Quit\n")},
        {"data/sceneassets/stadium/stad_02.fsh", RefPack(Picture("st02", 0x60))},
        {"data/hud/scoreboard.hud", BytesOf("hud scoreboard\nposition 16 16\nfont scoreboard\n")},
    };
}

bool WriteBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::FILE* file = std::fopen(path.string().c_str(), "wb");
    if (file == nullptr) return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace

}  // namespace zelvor

using namespace zelvor;

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("Usage: make-sample-game DIR\n", stderr);
        return 64;
    }
    const std::filesystem::path directory = argv[1];
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    const std::pair<const char*, std::vector<Entry>> archives[] = {
        {"data.big", DataArchive()},
        {"dataini.big", DataIniArchive()},
        {"patch.big", PatchArchive()},
    };
    for (const auto& [name, entries] : archives) {
        const std::filesystem::path path = directory / name;
        if (!WriteBytes(path, ArchiveBytes(entries))) {
            std::fputs("make-sample-game: cannot write ", stderr);
            std::fputs(path.string().c_str(), stderr);
            std::fputs("\n", stderr);
            return 1;
        }
    }
    return 0;
}
