// which end to end: the keys of a name, the record that serves it, who loses
// it and the near names of the folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_folders.h"
#include "tests/support/big_builder.h"
#include "tests/support/text_search.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

TEST(CliWhichTest, TellsKeysAndTheRecordThatServesEachName) {
    ScopedTempDir dir;
    PutSeveral(dir);
    EXPECT_EQ(Cli({"which", "x.fsh"}).status, 6);  // no fat yet
    ASSERT_EQ(Cli({}).status, 0);

    const std::vector<Json> which =
        JsonOf({"which", "x.fsh", "b!.txt", "readme.md", "nowhere.fsh"}, 5);
    ASSERT_EQ(which.size(), 4u);
    EXPECT_EQ(which[0]["served"], true);
    EXPECT_EQ(which[0]["type_code"], 0);
    EXPECT_EQ(which[0]["record"]["archive"], "a.big");
    EXPECT_EQ(which[0]["record"]["entry"], 1);
    EXPECT_EQ(which[0]["record"]["unpacked_size"], 99);
    EXPECT_EQ(which[1]["hash"], known::kTxtPairHash);
    EXPECT_EQ(which[1]["bucket"], known::kTxtPairBucket);
    EXPECT_EQ(which[1]["record"]["entry_name"], "aB.txt");
    EXPECT_EQ(which[2]["served"], false);
    EXPECT_EQ(which[2]["type_code"], nullptr);
    EXPECT_EQ(which[2]["reason"], UnsupportedText("readme.md", "md"));
    EXPECT_EQ(which[3]["reason"], "not in the fat");

    EXPECT_EQ(Cli({"which", "x.fsh", "y.fsh"}).status, 0);
    const CliResult text = Cli({"which", "b!.txt", "nowhere.fsh"});
    EXPECT_EQ(text.status, 5);
    EXPECT_TRUE(Contains(text.out,
                         "b!.txt: hash 0x33D3B953, type code 128, bucket 51; record 0: "
                         "a.big, entry 0, unpacked 10, not compressed (the entry there "
                         "is aB.txt, with the same keys); not from b.big (entry 1)\n"))
        << text.out;
    EXPECT_TRUE(Contains(text.out, "nowhere.fsh: hash 0x"));
    EXPECT_TRUE(Contains(text.out, "; not in fifa.fat\n"));
}

// The entries that lose a served name, and for a name that no record serves
// the names of the folder that differ only in letter case or in \ for /.
TEST(CliWhichTest, TellsWhoLosesANameAndNearNames) {
    ScopedTempDir dir;
    PutSeveral(dir);
    dir.Put("k.big", BigBuilder().Add("data/kits/kit2.fsh").Add("Data/Kits/Kit3.fsh").Build());
    ASSERT_EQ(Cli({}).status, 0);
    // In the folder but not in the fat: never its own near name.
    dir.Put("l.big", BigBuilder().Add("data/kits/kit4.fsh").Add("DATA/KITS/KIT4.fsh").Build());

    const CliResult text =
        Cli({"which", "x.fsh", "DATA/KITS/KIT2.FSH", "data\\kits\\kit2.fsh", "data/kits/kit3.fsh",
             "data/kits/kit4.fsh", "data/kits/kit2.fs", "X.FSH"});
    EXPECT_EQ(text.status, 5) << Describe(text);
    const Strings expected = {
        "; record 1: a.big, entry 1, unpacked 99, compressed; not from b.big (entry 0), c.big "
        "(entry 0)\n",
        "DATA/KITS/KIT2.FSH: hash 0x",
        "; not in fifa.fat; did you mean data/kits/kit2.fsh?\n",
        "data\\kits\\kit2.fsh: hash 0x",
        "; not in fifa.fat; did you mean Data/Kits/Kit3.fsh?\n",
        "; not in fifa.fat; did you mean DATA/KITS/KIT4.fsh?\n",
        "; not in fifa.fat; did you mean x.fsh?\n",
    };
    for (const std::string& part : expected)
        EXPECT_TRUE(Contains(text.out, part)) << part << text.out;
    EXPECT_EQ(std::count(text.out.begin(), text.out.end(), '?'), 5) << text.out;  // not kit2.fs

    const std::vector<Json> which = JsonOf({"which", "x.fsh", "data\\kits\\kit2.fsh"}, 5);
    ASSERT_EQ(which.size(), 2u);
    EXPECT_EQ(which[0]["refused"], Json::parse(R"([{"archive":"b.big","slot":1,"entry":0,
        "name":"x.fsh"},{"archive":"c.big","slot":2,"entry":0,"name":"x.fsh"}])"));
    EXPECT_FALSE(which[0].contains("did_you_mean"));
    EXPECT_EQ(which[1]["did_you_mean"], Json::parse(R"([{"name":"data/kits/kit2.fsh"}])"));
}

}  // namespace

}  // namespace zelvor
