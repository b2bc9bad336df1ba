// The report page's size whatever the folder holds, and the lists of names
// that stay within one budget.
#include <gtest/gtest.h>

#include <string>

#include "cli/html_report.h"
#include "tests/cli/report_page.h"
#include "tests/support/text_search.h"

namespace zelvor {

namespace {

// Every pair of 99 archives losing 20,000 names to each other, 99 x 64
// extension groups full, and each name 60 control bytes (29 bytes on the
// page each): still a page of a few MB, the names shared out alike.
TEST(HtmlReportTest, StaysAFewMegabytesWhateverTheNamesHold) {
    GameReport report;
    report.writesFat = true;
    const std::string lost(60, '\x01'), unsupported(60, '\x02');
    for (int slot = 0; slot < 99; ++slot) {
        ReportArchive archive;
        archive.name = archive.slotName = "mod" + std::to_string(slot) + ".big";
        archive.entries = 20000;
        for (std::size_t k = 0; k < kExtensionsCounted; ++k) {
            ReportNames& group = archive.byExtension["x" + std::to_string(k)];
            group.count = 10;
            group.first.assign(kExtensionNamesShown, unsupported);
        }
        report.archives.push_back(archive);
    }
    for (int loser = 1; loser < 99; ++loser) {
        for (int winner = 0; winner < loser; ++winner) {
            report.pairs.push_back({loser, winner, {20000, std::vector(kPairNamesShown, lost)}});
        }
    }
    const std::string page = HtmlReport(report);

    EXPECT_LT(page.size(), 4u << 20) << page.size();
    const std::size_t each = ListedSize(lost);
    EXPECT_EQ(each, ListedSize(unsupported));
    const std::size_t listed = Occurrences(page, "<li class=\"name\"><span class=\"esc\">");
    EXPECT_LE(listed * each, kPageNameBytes);
    EXPECT_GT(listed * each, kPageNameBytes / 2);
    EXPECT_EQ(MatrixCell(page, 98, 0), "20,000");
    // 1,500,000 bytes over 4,851 pairs and 6,336 groups, 1,769 bytes a name:
    // one name for each of the first 847 lists, none for the others.
    EXPECT_EQ(listed, kPageNameBytes / each);
    EXPECT_EQ(PairNames(page, 1, 0).size(), 1u);
    EXPECT_EQ(PairMore(page, 1, 0), "and 19,999 more");
    EXPECT_EQ(PairNames(page, 98, 97).size(), 0u);
    EXPECT_EQ(PairMore(page, 98, 97), "and 20,000 more");
}

// The lists keep their first names within the budget while they fill: cut
// alike, and no list keeps more than the others once cut.
TEST(HtmlReportTest, NameListsKeepTheFirstNamesWithinTheBudget) {
    const std::string name(100, 'n');
    const std::size_t each = ListedSize(name);
    NameLists lists(100 * each);
    const std::size_t small = lists.Add(3), large = lists.Add(1000), later = lists.Add(1000);
    for (int k = 0; k < 5; ++k) lists.Put(small, name);
    for (int k = 0; k < 500; ++k) lists.Put(large, name);
    for (int k = 0; k < 500; ++k) lists.Put(later, name);
    EXPECT_EQ(lists[small].count, 5u);
    EXPECT_EQ(lists[small].first.size(), 3u);
    EXPECT_EQ(lists[large].count, 500u);
    EXPECT_EQ(lists[later].count, 500u);
    EXPECT_LE(
        (lists[small].first.size() + lists[large].first.size() + lists[later].first.size()) * each,
        2 * 100 * each);
    EXPECT_LE(lists[later].first.size(), lists[large].first.size());
    const std::vector<const ReportNames*> all = {&lists[small], &lists[large], &lists[later]};
    EXPECT_EQ(NamesShown(all, 100 * each), (std::vector<std::size_t>{3, 49, 48}))
        << "3 + 48 + 48 names of the budget's 100, and one more for the first that has it";
}

}  // namespace

}  // namespace zelvor
