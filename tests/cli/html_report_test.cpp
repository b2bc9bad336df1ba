// The report page's size whatever the folder holds: every pair of 99 archives
// losing 20,000 names to each other still makes a page of a few MB.
#include <gtest/gtest.h>

#include <string>

#include "cli/html_report.h"
#include "tests/cli/report_page.h"
#include "tests/support/text_search.h"

namespace zelvor {

namespace {

TEST(HtmlReportTest, StaysAFewMegabytesWhateverTheDuplicates) {
    GameReport report;
    report.writesFat = true;
    for (int slot = 0; slot < 99; ++slot) {
        ReportArchive archive;
        archive.name = archive.slotName = "mod" + std::to_string(slot) + ".big";
        archive.entries = 20000;
        for (int k = 0; k < 2000; ++k) {
            ReportExtension& group = archive.byExtension["x" + std::to_string(k)];
            group.count = 10;
            group.first.assign(kExtensionNamesShown, std::string(60, 'u'));
        }
        report.archives.push_back(archive);
    }
    const std::string name(60, 'n');
    for (int loser = 1; loser < 99; ++loser) {
        for (int winner = 0; winner < loser; ++winner) {
            report.pairs.push_back({loser, winner, 20000, std::vector(kPairNamesShown, name)});
        }
    }
    const std::string page = HtmlReport(report);

    EXPECT_LT(page.size(), 6u << 20) << page.size();
    EXPECT_LE(Occurrences(page, name), kPageNamesShown);
    EXPECT_GT(Occurrences(page, name), kPageNamesShown / 2);
    EXPECT_EQ(MatrixCell(page, 98, 0), "20,000");
    // 20,000 names over 4,851 pairs: 4 each.
    EXPECT_EQ(PairNames(page, 98, 97).size(), 4u);
    EXPECT_EQ(PairMore(page, 98, 97), "and 19,996 more");
    EXPECT_EQ(Occurrences(page, std::string(60, 'u')),
              99 * kExtensionsShown * kExtensionNamesShown);
}

}  // namespace

}  // namespace zelvor
