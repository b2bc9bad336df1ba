// Archives written by other people's tools: real layouts with footers after the
// directory, various header-size values, "BIG4" magic and UTF-8 names.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "formats/big_archive.h"
#include "formats/format_error.h"
#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace {

namespace fs = std::filesystem;

struct ForeignCase {
    const char* file;
    // When false, the BigArchive constructor must throw FormatError; the names and sizes below are
    // then left empty, as nothing compares them.
    bool valid;
    // In the order of the archive's entries, matched by index with the sizes. They are compared
    // byte for byte, so names outside ASCII are spelled as UTF-8 escapes.
    std::vector<std::string> names;
    std::vector<std::uint32_t> sizes;
};

const std::vector<ForeignCase>& Cases() {
    static const std::vector<ForeignCase> cases = {
        {"bigxtractor_test01_FinalBIG1.big", true, {"simple.txt"}, {19}},
        {"bigxtractor_test02_FinalBIG1.big", true, {"complex.docx", "simple.txt"}, {0x34AB, 19}},
        {"darkatra_hello.big", true, {"/test/hello.txt"}, {592}},
        {"darkatra_multiple-files.big", true, {"/test/hello.txt", "/test/world.txt"}, {592, 17}},
        {"opensage_test.big", true, {"a.txt", "c.txt"}, {16, 16}},
        {"unvivtool_car.viv", true, {"LICENSE", "pyproject.toml"}, {0x894D, 0x67}},
        {"unvivtool_car_out.viv",
         true,
         {"LICENSE", "pyproject.toml", "\xC3\x9F\xE4\xBA\x8C", "\xC3\xB6\xC3\xA4\xC3\xBC"},
         {0x894D, 0x67, 4, 4}},
        {"vivianne_test.viv", true, {"test.txt"}, {4}},
        {"feliwir_libbig_test.big", false, {}, {}},
        {"finalbigv2_tools_test.big", false, {}, {}},
        {"phrohdoh_libbig_test.big", false, {}, {}},
        {"pybig_test_big.big", false, {}, {}},
    };
    return cases;
}

TEST(ForeignArchivesTest, ReadAsTheirWritersLaidThemOut) {
    // Committed beside the fuzzers' seeds, each as "foreign-" and its name.
    const fs::path source = ZELVOR_FOREIGN_ARCHIVES;
    int copy = 0;
    for (const ForeignCase& c : Cases()) {
        SCOPED_TRACE(c.file);
        const fs::path file = source / (std::string("foreign-") + c.file);
        // ASSERT returns from the test, so a missing file also keeps the cases after it from
        // running.
        ASSERT_TRUE(fs::is_regular_file(file)) << file << " is missing";
        // Made inside the loop to give each case its own directory. The archive is opened by its
        // bare name, which needs this directory to be the current one.
        ScopedTempDir dir;
        // Under a short name, as the run would meet it.
        const std::string name = "f" + std::to_string(++copy) + ".big";
        dir.Put(name, ReadFile(file.string()));
        if (!c.valid) {
            try {
                BigArchive archive(name.c_str());
                // Reached only when the constructor did not throw; the failure is not fatal, so
                // the remaining cases still run.
                ADD_FAILURE() << "read although its magic is not BIGF";
            } catch (const FormatError& error) {
                // The message must end in the name of the copy, not of its source: the first
                // refused case is the ninth, so "f9.big".
                EXPECT_EQ(error.message(), NotValidText("") + name);
            }
            continue;
        }
        BigArchive archive(name.c_str());
        // Fatal on a mismatch, because the loop below indexes the entries up to the expected
        // count.
        ASSERT_EQ(archive.entryCount, static_cast<std::int32_t>(c.names.size()));
        for (std::size_t i = 0; i < c.names.size(); ++i) {
            EXPECT_EQ(archive.entries[i].name, c.names[i]);
            EXPECT_EQ(archive.entries[i].compressed, 0);
            EXPECT_EQ(archive.entries[i].unpackedSize, c.sizes[i]);
        }
    }
}

}  // namespace

}  // namespace zelvor
