// Zelvor.exe as a file: a 32-bit x86 Windows GUI program that needs no DLL
// beyond Windows's own, with every resource it must carry in the form it must
// have; zelvor-cli.exe: a 32-bit x86 console program. These are the 32-bit
// files users get, also where this test program was built for 64-bit Windows.
// Beside them, the programs of the build this test belongs to (32-bit or
// 64-bit) carry manifests that Windows accepts for them.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "tests/support/big_builder.h"
#include "tests/support/text_search.h"

namespace zelvor {

namespace {

const std::string kZelvor = ZELVOR_EXE_PATH;
const std::string kCli = ZELVOR_CLI_EXE_PATH;
// The programs of this build.
const std::string kBuiltZelvor = ZELVOR_BUILT_EXE_PATH;
const std::string kBuiltCli = ZELVOR_BUILT_CLI_EXE_PATH;

// DLLs that Windows itself brings, which Zelvor.exe may import (zelvor-cli.exe
// also shell32.dll).
const std::set<std::string> kWindowsOwnDlls = {"kernel32.dll", "user32.dll", "gdi32.dll",
                                               "comctl32.dll", "msvcrt.dll", "advapi32.dll"};

// Reads a T at a byte offset by copying it out, because a header field in a file need not be
// aligned for its type. T must be trivially copyable. The exception for a field past the end ends
// the running test as a failure, so callers need no check of their own.
template <typename T>
T At(const Bytes& file, std::size_t offset) {
    T value{};
    // The last byte of the field must still lie in the file: in a file of 100 bytes a 4-byte field
    // passes at offset 96 and throws at 97.
    if (offset + sizeof(T) > file.size()) throw std::out_of_range("PE field beyond the file");
    std::memcpy(&value, file.data() + offset, sizeof(T));
    return value;
}

std::string Lower(std::string text) {
    // std::tolower is defined for values of unsigned char and EOF, so the lambda takes unsigned
    // char; a plain char above 0x7F could arrive negative.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// The headers and import names of one program, read straight from its bytes without the system's
// loader. The NT headers are read in their 32-bit form. Signature and FileHeader lie at the same
// place in a 64-bit program, so Machine can be read from both kinds, but the data directories lie
// elsewhere there, so ImportedDlls() is for 32-bit programs. The constructor compares no signature
// or magic number; the header tests do that through Headers().
class PeFile {
  public:
    explicit PeFile(const std::string& path) : file_(ReadFile(path)) {
        // The DOS header at the start of the file gives the offset of the NT headers, and
        // everything else is found from there.
        const auto peOffset = At<LONG>(file_, offsetof(IMAGE_DOS_HEADER, e_lfanew));
        headers_ = At<IMAGE_NT_HEADERS32>(file_, static_cast<std::size_t>(peOffset));
        // The section table starts right behind the optional header, whose length the file states
        // itself. With the usual 224 bytes it begins at peOffset + 24 + 224, the 24 being the
        // signature (4) and the file header (20).
        sectionTable_ = static_cast<std::size_t>(peOffset) +
                        offsetof(IMAGE_NT_HEADERS32, OptionalHeader) +
                        headers_.FileHeader.SizeOfOptionalHeader;
    }

    const IMAGE_NT_HEADERS32& Headers() const { return headers_; }

    // The names of the DLLs in the import directory, in lower case.
    std::set<std::string> ImportedDlls() const {
        std::set<std::string> names;
        const IMAGE_DATA_DIRECTORY& imports =
            headers_.OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        // The directory gives the address of an array of descriptors, one for each DLL, without a
        // count; a descriptor of zeros ends it. Addresses in it are relative to the loaded image,
        // so they go through FileOffset() before the file is read.
        for (std::size_t at = FileOffset(imports.VirtualAddress);;
             at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto descriptor = At<IMAGE_IMPORT_DESCRIPTOR>(file_, at);
            if (descriptor.Name == 0) break;
            // The name is a zero-terminated string in the file. Lower case makes "KERNEL32.dll"
            // and "kernel32.dll" one entry, which the tests can look up in kWindowsOwnDlls.
            names.insert(
                Lower(reinterpret_cast<const char*>(file_.data()) + FileOffset(descriptor.Name)));
        }
        return names;
    }

  private:
    // Turns an address relative to the loaded image into an offset in the file, by finding the
    // section that holds it. With a section at address 0x2000 whose data starts at 0x600 in the
    // file, 0x2010 becomes 0x10 + 0x600 = 0x610. An address in no section throws, which fails the
    // test.
    std::size_t FileOffset(DWORD rva) const {
        for (WORD i = 0; i < headers_.FileHeader.NumberOfSections; ++i) {
            const auto section =
                At<IMAGE_SECTION_HEADER>(file_, sectionTable_ + i * sizeof(IMAGE_SECTION_HEADER));
            // The end is exclusive: the address just behind a section does not belong to it.
            if (rva >= section.VirtualAddress &&
                rva < section.VirtualAddress + section.Misc.VirtualSize) {
                return rva - section.VirtualAddress + section.PointerToRawData;
            }
        }
        throw std::out_of_range("address outside every section");
    }

    Bytes file_;
    IMAGE_NT_HEADERS32 headers_{};
    // An offset in the file, not an address in the image.
    std::size_t sectionTable_ = 0;
};

TEST(PeHeadersTest, ThirtyTwoBitWindowsGuiProgram) {
    const PeFile pe(kZelvor);
    EXPECT_EQ(pe.Headers().Signature, IMAGE_NT_SIGNATURE) << "signature";
    EXPECT_EQ(pe.Headers().FileHeader.Machine, IMAGE_FILE_MACHINE_I386) << "machine type";
    EXPECT_EQ(pe.Headers().OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        << "optional header: not PE32";
    EXPECT_EQ(pe.Headers().OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI) << "subsystem";
}

TEST(PeHeadersTest, ImportsOnlyWindowsOwnDlls) {
    const std::set<std::string> imported = PeFile(kZelvor).ImportedDlls();
    for (const std::string& dll : imported) {
        EXPECT_TRUE(kWindowsOwnDlls.count(dll)) << "imports " << dll;
    }
    // The loop above would also pass for a program that imports nothing, so two DLLs are required
    // by name.
    for (const char* needed : {"user32.dll", "comctl32.dll"}) {
        EXPECT_TRUE(imported.count(needed)) << "does not import " << needed;
    }
}

// A program's manifest (resource 1 of type RT_MANIFEST) as text, read through
// the system's own loader; empty when it has none.
std::string ManifestOf(const std::string& path) {
    // Loaded as data, the file is mapped but none of its code runs, so a 64-bit test program can
    // read a 32-bit one. The unique_ptr calls FreeLibrary on each way out of the function, and not
    // at all for a null module.
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, decltype(&FreeLibrary)> module(
        LoadLibraryExA(path.c_str(), nullptr,
                       LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE),
        &FreeLibrary);
    // A file that cannot be loaded throws, while a file without a manifest gives an empty string,
    // so the two cases fail with different messages.
    if (module == nullptr) throw std::runtime_error("cannot load the resources of " + path);
    HRSRC found = FindResourceA(module.get(), MAKEINTRESOURCEA(1), RT_MANIFEST);
    if (found == nullptr) return {};
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module.get(), found)));
    // LockResource points into the mapped module. The string copies the bytes before the module is
    // released at the end of the function.
    return {data, data + SizeofResource(module.get(), found)};
}

TEST(PeHeadersTest, ThirtyTwoBitWindowsConsoleProgram) {
    const PeFile pe(kCli);
    EXPECT_EQ(pe.Headers().Signature, IMAGE_NT_SIGNATURE) << "signature";
    EXPECT_EQ(pe.Headers().FileHeader.Machine, IMAGE_FILE_MACHINE_I386) << "machine type";
    EXPECT_EQ(pe.Headers().OptionalHeader.Magic, IMAGE_NT_OPTIONAL_HDR32_MAGIC)
        << "optional header: not PE32";
    EXPECT_EQ(pe.Headers().OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_CUI) << "subsystem";

    for (const std::string& dll : pe.ImportedDlls()) {
        // The console program may import one DLL more than the window program, so shell32.dll is
        // allowed here and not added to the shared set.
        EXPECT_TRUE(kWindowsOwnDlls.count(dll) || dll == "shell32.dll") << "imports " << dll;
    }
    const std::string manifest = ManifestOf(kCli);
    EXPECT_NE(manifest.find(R"(processorArchitecture="X86")"), std::string::npos)
        << "manifest 1 does not name X86";
    // The tag is left open in the search text so that it also matches when attributes, such as a
    // namespace, follow the name.
    EXPECT_NE(manifest.find("<longPathAware"), std::string::npos)
        << "manifest 1 is not long-path aware";
}

// Windows starts a program only when its manifest names the program's own
// processor architecture, and gives it only Common Controls of that one.
TEST(ManifestTest, NamesTheArchitectureOfItsProgram) {
    for (const std::string& path : {kBuiltZelvor, kBuiltCli}) {
        // Of a 64-bit program, just the part of the headers that both formats share is used here.
        const WORD machine = PeFile(path).Headers().FileHeader.Machine;
        ASSERT_TRUE(machine == IMAGE_FILE_MACHINE_I386 || machine == IMAGE_FILE_MACHINE_AMD64)
            << path << ": machine type " << machine;
        const std::string named = machine == IMAGE_FILE_MACHINE_AMD64
                                      ? R"(processorArchitecture="amd64")"
                                      : R"(processorArchitecture="X86")";
        const std::string manifest = ManifestOf(path);
        EXPECT_GE(Occurrences(manifest, named), 1u) << path << ": manifest does not name " << named;
        // Each mention of an architecture must be the expected one. Two mentions of X86 give 2 and
        // 2; one of X86 and one of amd64 give 2 and 1 and fail. An empty manifest would pass here
        // with 0 and 0, which is why the check above asks for at least one.
        EXPECT_EQ(Occurrences(manifest, "processorArchitecture="), Occurrences(manifest, named))
            << path << ": manifest names another architecture than " << named;
    }
}

// Callback of EnumResourceNamesA. The last parameter carries the address of the vector that
// ResourceIds() fills. Resources named by a string instead of a number are left out.
BOOL CALLBACK CollectId(HMODULE, LPCSTR, LPSTR name, LONG_PTR ids) {
    if (IS_INTRESOURCE(name)) {
        reinterpret_cast<std::vector<WORD>*>(ids)->push_back(
            static_cast<WORD>(reinterpret_cast<ULONG_PTR>(name)));
    }
    // TRUE asks for the next name; FALSE would end the enumeration early.
    return TRUE;
}

// The program's resources, read through the system's own loader.
class ResourcesTest : public testing::Test {
  protected:
    void SetUp() override {
        module_ = LoadLibraryExA(kZelvor.c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        // A fatal failure in SetUp() makes GoogleTest skip the test's body, so the tests can use
        // module_ unchecked. TearDown() still runs then, hence its null check.
        ASSERT_NE(module_, nullptr) << "cannot load the resources of " << kZelvor;
    }
    void TearDown() override {
        if (module_ != nullptr) FreeLibrary(module_);
    }

    // The bytes of a resource; empty when it is missing.
    std::vector<unsigned char> Resource(LPCSTR type, WORD id) const {
        HRSRC found = FindResourceA(module_, MAKEINTRESOURCEA(id), type);
        if (found == nullptr) return {};
        const auto* data =
            static_cast<const unsigned char*>(LockResource(LoadResource(module_, found)));
        // The bytes are copied, so the result does not depend on the module staying loaded.
        return {data, data + SizeofResource(module_, found)};
    }

    // Ids come in the order the system lists them, and the vector is empty when the program has no
    // resource of that type. The return value of the enumeration is not needed: the tests compare
    // the whole list.
    std::vector<WORD> ResourceIds(LPCSTR type) const {
        std::vector<WORD> ids;
        EnumResourceNamesA(module_, type, &CollectId, reinterpret_cast<LONG_PTR>(&ids));
        return ids;
    }

    HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
// One entry of an icon group as stored in the resource: 4 bytes, two WORDs, a DWORD and a WORD
// make 14 bytes. Without the packing the compiler would round the struct up to 16, and from the
// second entry on the test would read the wrong bytes.
struct GroupIconEntry {
    BYTE width, height, colourCount, reserved;
    WORD planes, bitCount;
    DWORD bytesInRes;
    WORD id;
};
#pragma pack(pop)

TEST_F(ResourcesTest, IconGroupHoldsSixImages) {
    EXPECT_EQ(ResourceIds(RT_GROUP_ICON), std::vector<WORD>{135}) << "icon groups";
    const std::vector<unsigned char> group = Resource(RT_GROUP_ICON, 135);
    ASSERT_GE(group.size(), 6u) << "icon group 135";
    WORD count = 0;
    // The group starts with three WORDs, of which the third, at offset 4, is the number of images.
    std::memcpy(&count, group.data() + 4, sizeof count);
    // For six images this is 6 + 6 * 14 = 90 bytes. The exact size also keeps the copies in the
    // loop inside the group.
    ASSERT_EQ(group.size(), 6u + count * sizeof(GroupIconEntry)) << "icon group 135: size";

    std::set<std::pair<int, int>> images;  // size and bits per pixel
    for (WORD i = 0; i < count; ++i) {
        GroupIconEntry entry;
        std::memcpy(&entry, group.data() + 6 + i * sizeof entry, sizeof entry);
        // The group only describes its images; each one is a resource of its own, found by the
        // entry's id.
        const std::vector<unsigned char> image = Resource(RT_ICON, entry.id);
        ASSERT_GE(image.size(), sizeof(BITMAPINFOHEADER)) << "icon image " << entry.id;
        BITMAPINFOHEADER header;
        std::memcpy(&header, image.data(), sizeof header);
        const std::string name = "icon image " + std::to_string(entry.id);
        EXPECT_EQ(header.biWidth, entry.width) << name << ": width";
        // An icon's bitmap holds the colour image and the mask together, and its header counts
        // both: an icon 32 high states 64.
        EXPECT_EQ(header.biHeight, 2 * entry.height) << name << ": height of image and mask";
        EXPECT_EQ(header.biBitCount, entry.bitCount) << name << ": bits per pixel";
        EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB)) << name << ": compression";
        // For 8 bits per pixel, 0 colours used means the full palette of 2^8 = 256, so both
        // spellings stand for the same palette.
        if (header.biBitCount == 8) {
            EXPECT_TRUE(header.biClrUsed == 0 || header.biClrUsed == 256)
                << name << ": palette of " << header.biClrUsed << " colours";
        }
        images.insert({entry.width, entry.bitCount});
    }
    const std::set<std::pair<int, int>> expected = {{16, 8},  {16, 32}, {32, 8},
                                                    {32, 32}, {48, 8},  {48, 32}};
    EXPECT_EQ(images, expected) << "icon group 135: sizes and colour depths";
}

TEST_F(ResourcesTest, BannerIs272By61In24BitsUncompressed) {
    const std::vector<unsigned char> bitmap = Resource(RT_BITMAP, 131);
    ASSERT_GE(bitmap.size(), sizeof(BITMAPINFOHEADER)) << "bitmap 131";
    // A bitmap resource lacks the file header that a .bmp file has, so its bytes begin with the
    // info header.
    BITMAPINFOHEADER header;
    std::memcpy(&header, bitmap.data(), sizeof header);
    EXPECT_EQ(header.biWidth, 272) << "banner: width";
    // A positive height means rows stored from the bottom up; the same picture stored from the top
    // down would state -61 and fail.
    EXPECT_EQ(header.biHeight, 61) << "banner: height";
    EXPECT_EQ(header.biBitCount, 24) << "banner: bits per pixel";
    EXPECT_EQ(header.biCompression, static_cast<DWORD>(BI_RGB)) << "banner: compression";
}

TEST_F(ResourcesTest, DialogsStringAndManifest) {
    std::vector<WORD> dialogs = ResourceIds(RT_DIALOG);
    // The order in which the system lists the dialogs does not matter here, so it is evened out
    // before the comparison.
    std::sort(dialogs.begin(), dialogs.end());
    EXPECT_EQ(dialogs, (std::vector<WORD>{100, 102})) << "dialog templates";

    // Starts empty, so that a string that cannot be loaded shows up as a mismatch with "".
    char text[100] = "";
    LoadStringA(module_, 101, text, sizeof text);
    EXPECT_STREQ(text, "&About Zelvor...") << "string 101";

    EXPECT_EQ(ResourceIds(RT_MANIFEST), std::vector<WORD>{1}) << "manifests";
    const std::vector<unsigned char> bytes = Resource(RT_MANIFEST, 1);
    const std::string manifest(bytes.begin(), bytes.end());
    // The parts are compared as literal text, so the order of the attributes and the spaces
    // between them count too.
    for (const char* part : {
             R"(<assemblyIdentity version="1.0.0.0" processorArchitecture="X86")",
             R"(type="win32")",
             "<description>Your app description here</description>",
             R"(name="Microsoft.Windows.Common-Controls" version="6.0.0.0")",
             R"(processorArchitecture="X86" publicKeyToken="6595b64144ccf1df")",
             R"(language="*")",
         }) {
        EXPECT_NE(manifest.find(part), std::string::npos) << "manifest 1 lacks " << part;
    }
}

TEST(VersionRecordTest, NumbersAndTexts) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(kZelvor.c_str(), &ignored);
    ASSERT_GT(size, 0u) << "no version record";
    // VerQueryValueA returns pointers into this buffer, so it must outlive fixed, translation and
    // value and must not be resized.
    std::vector<char> record(size);
    ASSERT_TRUE(GetFileVersionInfoA(kZelvor.c_str(), 0, size, record.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueA(record.data(), "\\", reinterpret_cast<void**>(&fixed), &length));
    // Zelvor.exe's version is fixed: written out here, not taken from the build.
    EXPECT_EQ(fixed->dwFileVersionMS, 0x00010003u) << "file version 1.3";
    EXPECT_EQ(fixed->dwFileVersionLS, 0x00000004u) << "file version .0.4";
    EXPECT_EQ(fixed->dwProductVersionMS, 0x00010003u) << "product version 1.3";
    EXPECT_EQ(fixed->dwProductVersionLS, 0x00000004u) << "product version .0.4";
    // The mask says which flag bits are valid, so bits outside it are ignored.
    EXPECT_EQ(fixed->dwFileFlags & fixed->dwFileFlagsMask, 0u) << "file flags";
    EXPECT_EQ(fixed->dwFileOS, static_cast<DWORD>(VOS__WINDOWS32)) << "operating system";
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP)) << "file type";

    WORD* translation = nullptr;
    ASSERT_TRUE(VerQueryValueA(record.data(), "\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes: 4 bytes are one pair of WORDs, language and code page, which the
    // next two checks read.
    ASSERT_GE(length, 4u);
    EXPECT_EQ(translation[0], 0x0409) << "language";
    EXPECT_EQ(translation[1], 1252) << "code page";

    const struct {
        const char* name;
        const char* value;
    } texts[] = {
        {"FileDescription", "Generates \"fat\" file from a collection of \"big\" files."},
        {"FileVersion", "1.3.0.4"},
        {"ProductVersion", "1.3.0.4"},
        {"InternalName", "Zelvor"},
        {"OriginalFilename", "Zelvor.exe"},
        {"ProductName", "Zelvor"},
    };
    for (const auto& text : texts) {
        // The name of the text block is language and code page in hexadecimal: 0x0409 and 1252,
        // which is 0x04E4, give 040904e4.
        const std::string path = std::string("\\StringFileInfo\\040904e4\\") + text.name;
        char* value = nullptr;
        // A missing text is recorded and the loop goes on, so one run names all texts that are
        // missing; value would be null in the comparison below.
        if (!VerQueryValueA(record.data(), path.c_str(), reinterpret_cast<void**>(&value),
                            &length)) {
            ADD_FAILURE() << "version record lacks " << text.name;
            continue;
        }
        EXPECT_STREQ(value, text.value) << "version record: " << text.name;
    }
}

}  // namespace

}  // namespace zelvor
