// report end to end: the page zelvor-cli writes for small folders, read back:
// the matrix, the lists cut with a count, each archive's counts, the state of
// fifa.fat, hostile names as text, and where the page goes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "run/utf8.h"
#include "tests/cli/cli_expectations.h"
#include "tests/cli/cli_process.h"
#include "tests/cli/report_page.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

using Strings = std::vector<std::string>;

// The path is relative to the current folder, the one the test's ScopedTempDir made: files written
// by bare name turn up in the listing of dir.path() in WritesThePageWholeOrNotAtAll.
std::string PageOf(const std::string& path = "zelvor-report.html") {
    const Bytes bytes = ReadFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// A report on standard output.
std::string ReportOut() {
    // The page itself is the output here, so stderr has to stay empty. The checks are EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    const CliResult result = RunCli({"report", "-o", "-"});
    EXPECT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.err, "");
    return result.out;
}

// a.big, b.big and c.big all hold x.fsh; b.big's b!.txt has the keys of
// a.big's aB.txt; c.big holds a.big's y.fsh and b.big's z.fsh; a.big holds an
// unsupported readme.md and NOTES.MD; d.big is no archive and the last name is
// too long.
void PutConflicts(const ScopedTempDir& dir) {
    // The accepted archives take their slots in the order of their names: a.big 0, b.big 1, c.big
    // 2. The tests below address rows and columns by these numbers.
    dir.Put("a.big", BigBuilder()
                         .Add("aB.txt")
                         .Add("x.fsh")
                         .Add("y.fsh")
                         .Add("readme.md")
                         .Add("docs/NOTES.MD")
                         .Build());
    dir.Put("b.big", BigBuilder().Add("x.fsh").Add("b!.txt").Add("z.fsh").Build());
    dir.Put("c.big", BigBuilder().Add("y.fsh").Add("x.fsh").Add("z.fsh").Build());
    dir.Put("d.big", ToBytes("BIGG and more"));
    // At 23 characters the name is refused and takes no slot. If it were accepted it would sort
    // between a.big and b.big, as '_' comes after '.', and move the two later archives by one.
    dir.Put("a_name_far_too_long.big", BigBuilder().Add("w.fsh").Build());
}

// MatrixCell, PairNames and PairMore take the loser's slot first, then the winner's.
TEST(CliReportTest, MatrixCountsWhoLosesWhatToWhom) {
    ScopedTempDir dir;
    PutConflicts(dir);
    const CliResult result = RunCli({"report"});
    ASSERT_EQ(result.status, 0) << Describe(result);
    EXPECT_EQ(result.out, "Report written to zelvor-report.html.\n");
    const std::string page = PageOf();

    // b.big loses x.fsh and b!.txt to a.big. The second is lost by its keys: a.big holds no entry
    // spelled that way.
    EXPECT_EQ(MatrixCell(page, 1, 0), "2");
    EXPECT_EQ(MatrixCell(page, 2, 0), "2");
    // Only z.fsh. b.big holds x.fsh too, but a.big wins it, so c.big's loss of x.fsh counts in
    // column 0 and not here.
    EXPECT_EQ(MatrixCell(page, 2, 1), "1");
    // The lower slot wins, so the cells on the diagonal and those above it stay empty; a pair
    // without a loss shows no "0".
    for (const auto& [loser, winner] : {std::pair{0, 1}, {0, 2}, {1, 2}, {0, 0}, {1, 1}}) {
        EXPECT_EQ(MatrixCell(page, loser, winner), std::nullopt) << loser << " " << winner;
    }
    EXPECT_EQ(PairNames(page, 1, 0), (Strings{"x.fsh", "b!.txt"}));
    // In the order of the losing archive: c.big holds y.fsh before x.fsh, a.big the other way
    // round.
    EXPECT_EQ(PairNames(page, 2, 0), (Strings{"y.fsh", "x.fsh"}));
    EXPECT_EQ(PairNames(page, 2, 1), (Strings{"z.fsh"}));
    // Each column and row names its archive, the full name on hover.
    for (const char* name : {"a.big", "b.big", "c.big"}) {
        EXPECT_NE(page.find(std::string("<th class=\"col\" title=\"") + name + "\">"),
                  std::string::npos)
            << name;
        EXPECT_NE(page.find(std::string("<th class=\"row\" title=\"") + name + "\">"),
                  std::string::npos)
            << name;
    }
    EXPECT_EQ(page.find("<details id=\"p1-0\" open"), std::string::npos) << "folded";
    // Two names fit in the list, so there is no line for a rest.
    EXPECT_EQ(PairMore(page, 2, 0), "");

    // Slot, served, lost, unsupported; the last three add up to the archive's entries. a.big has
    // 5: aB.txt, x.fsh and y.fsh are served, the two .md files unsupported. b.big serves only
    // z.fsh of its 3, c.big none.
    const std::vector<std::tuple<int, std::string, std::string, std::string>> counts = {
        {0, "3", "0", "2"}, {1, "1", "2", "0"}, {2, "0", "3", "0"}};
    for (const auto& [slot, served, lost, unsupported] : counts) {
        const auto shown = CountsOf(page, slot);
        // Ends the test here, since the lines below read through the optional.
        ASSERT_TRUE(shown) << slot;
        EXPECT_EQ(shown->served, served) << slot;
        EXPECT_EQ(shown->lost, lost) << slot;
        EXPECT_EQ(shown->unsupported, unsupported) << slot;
    }
    // Both unsupported entries under one extension, whatever its case.
    EXPECT_NE(page.find("<td><span class=\"name\">.md</span></td><td class=\"num\">2</td>"),
              std::string::npos);
    // The run's warning, then what the reader found.
    EXPECT_NE(
        page.find("<tr><td><span class=\"name\">d.big</span></td><td>" + NotValidText("d.big") +
                  "<br><span class=\"why\">starts with BIGG, not BIGF</span></td></tr>"),
        std::string::npos);
    EXPECT_NE(
        page.find("a_name_far_too_long.big</span></td><td>File &quot;a_name_far_too_long.big&quot; "
                  "has a name larger than 15 characters"),
        std::string::npos)
        << "the refusal's reason, as the run words it";
    // No run came before, and report itself writes no fifa.fat.
    EXPECT_EQ(FatStateOf(page), "missing");
}

// The slot holds the name in Windows-1252: shown as the characters it holds,
// the same as the name's, so with no note of its own.
TEST(CliReportTest, ShowsTheSlotAsItsCharacters) {
    ScopedTempDir dir;
    // The two bytes c3 a9 are one character in UTF-8, which Windows-1252 stores as the single byte
    // e9. The page is UTF-8, so it has to show the two bytes again.
    dir.Put("stad\xc3\xa9.big", BigBuilder().Add("x.fsh").Build());
    const std::string page = ReportOut();
    EXPECT_NE(page.find("<td><span class=\"name\">stad\xc3\xa9.big</span></td>"),
              std::string::npos);
    EXPECT_EQ(page.find("in the fat as"), std::string::npos);
}

TEST(CliReportTest, CutsLongListsWithACount) {
    ScopedTempDir dir;
    BigBuilder archive;
    // Both archives get the same 250 names, so b.big loses all of them to a.big.
    for (int k = 0; k < 250; ++k) archive.Add("data/n" + std::to_string(k) + ".fsh");
    dir.Put("a.big", archive.Build());
    dir.Put("b.big", archive.Build());
    const std::string page = ReportOut();
    // The cell tells the full number; only the list below it is cut, to its first 200 names: n0 to
    // n199 are shown and 250 - 200 = 50 are left for the count.
    EXPECT_EQ(MatrixCell(page, 1, 0), "250");
    const Strings names = PairNames(page, 1, 0);
    // front and back need a list that is not empty, so a wrong size ends the test.
    ASSERT_EQ(names.size(), 200u);
    EXPECT_EQ(names.front(), "data/n0.fsh");
    EXPECT_EQ(names.back(), "data/n199.fsh");
    EXPECT_EQ(PairMore(page, 1, 0), "and 50 more");
}

// fifa.fat as check finds it: missing, up to date after a run, stale after an
// archive is added (with check's account), damaged.
TEST(CliReportTest, TellsTheStateOfTheFat) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Build());
    EXPECT_EQ(FatStateOf(ReportOut()), "missing");

    // A run without arguments writes fifa.fat for a.big alone; adding b.big afterwards is what
    // makes it stale.
    ASSERT_EQ(RunCli({}).status, 0);
    EXPECT_EQ(FatStateOf(ReportOut()), "up-to-date");

    dir.Put("b.big", BigBuilder().Add("y.fsh").Build());
    const std::string stale = ReportOut();
    EXPECT_EQ(FatStateOf(stale), "stale");
    const CliResult check = RunCli({"check"});
    EXPECT_EQ(check.status, 5);
    // Takes check's output line by line: start moves just past each line feed. Each line is looked
    // for with its line feed, so it must also end a line in the page.
    for (std::size_t start = 0, end; start < check.out.size(); start = end + 1) {
        end = check.out.find('\n', start);
        const std::string line = check.out.substr(start, end - start);
        EXPECT_NE(stale.find(line + "\n"), std::string::npos) << "check's line: " << line;
    }

    // Starts as a fat does but breaks off, so the page must tell it apart from a stale one. list,
    // run on the same file, fails with a status of its own, 6, where check gave 5 for the stale
    // fat.
    dir.Put("fifa.fat", ToBytes("BFAT but not much else"));
    const std::string damaged = ReportOut();
    EXPECT_EQ(FatStateOf(damaged), "damaged");
    const CliResult list = RunCli({"list"});
    EXPECT_EQ(list.status, 6);
}

TEST(CliReportTest, WritesThePageWholeOrNotAtAll) {
    ScopedTempDir dir;
    dir.Put("a.big", BigBuilder().Add("x.fsh").Build());
    // An older page is in the way, so the first report has to replace a file and not just create
    // one.
    dir.Put("zelvor-report.html", ToBytes("an old report"));
    ASSERT_EQ(RunCli({"report"}).status, 0);
    const std::string page = PageOf();
    // The first and last bytes of a full page; one cut short while being written would lack the
    // closing tag.
    EXPECT_TRUE(page.starts_with("<!DOCTYPE html>")) << page.substr(0, 40);
    EXPECT_TRUE(page.ends_with("</html>\n"));
    // Compares two separate runs, so nothing in the page may depend on the time or on where it is
    // written. The copy in sub.html below has to be equal for the same reason.
    EXPECT_EQ(page, ReportOut()) << "the same page on standard output";

    ASSERT_EQ(RunCli({"report", "-o", "sub.html"}).status, 0);
    EXPECT_EQ(PageOf("sub.html"), page);

    // The missing folders are not created. The failure shows on stderr alone, with the target's
    // name in front of the reason.
    const CliResult missing = RunCli({"report", "-o", "no/such/folder/r.html"});
    EXPECT_EQ(missing.status, 74) << Describe(missing);
    EXPECT_EQ(missing.out, "");
    EXPECT_TRUE(missing.err.starts_with("zelvor-cli: report: cannot write no/such/folder/r.html: "))
        << missing.err;
    // A folder stands where the page should go, so this write has to fail although its parent
    // folder exists.
    fs::create_directory("folder.html");
    EXPECT_EQ(RunCli({"report", "-o", "folder.html"}).status, 74);

    // Lists the folder after two failed writes among the good ones. The set is exact, so a
    // leftover under any name fails the test, and so would a fifa.fat made by report.
    std::set<std::string> files;
    for (const auto& entry : fs::directory_iterator(dir.path())) {
        files.insert(entry.path().filename().string());
    }
    EXPECT_EQ(files,
              (std::set<std::string>{"a.big", "folder.html", "sub.html", "zelvor-report.html"}))
        << "no temporary file left";

    // Wrong command lines give 64, not the 74 of a failed write: --json with report, -o with plan
    // or with no command, an extra argument, and -o with its value missing or empty.
    for (const Strings& args :
         {Strings{"--json", "report"}, Strings{"plan", "-o", "x.html"}, Strings{"-o", "x.html"},
          Strings{"report", "extra"}, Strings{"report", "-o"}, Strings{"report", "-o", ""}}) {
        EXPECT_EQ(RunCli(args).status, 64) << args.front();
    }
}

// mod.big loses 2 of its 3 names to data.big: marked as sorting too late, with
// the name the console gives; rep.big holds a name twice: its own repeats,
// not a loss to itself.
TEST(CliReportTest, MarksTheModThatSortsTooLateAndTellsRepeatsApart) {
    ScopedTempDir dir;
    // The slots are data.big 0, mod.big 1 and rep.big 2. mod.big keeps only own.fsh.
    dir.Put("data.big", BigBuilder().Add("x.fsh").Add("y.fsh").Add("z.fsh").Build());
    dir.Put("mod.big", BigBuilder().Add("x.fsh").Add("y.fsh").Add("own.fsh").Build());
    dir.Put("rep.big", BigBuilder().Add("r.fsh").Add("r.fsh").Build());
    const std::string page = ReportOut();

    // '0' sorts before 'd', so 0mod.big would come before data.big and win the shared names.
    const std::string winning = "renamed <span class=\"win\">0mod.big</span> it would win";
    const std::size_t summary = page.find("id=\"conflict-summary\"");
    const std::size_t table = page.find("id=\"archives\"");
    // A missing summary fails here too: find then gives npos, the largest value. The order also
    // makes the length table - summary below a valid one.
    ASSERT_LT(summary, table);
    EXPECT_NE(page.substr(summary, table - summary)
                  .find("<a href=\"#a1\">slot 1</a> <span class=\"name\">mod.big</span> loses 2 "
                        "of its 3 names; " +
                        winning),
              std::string::npos)
        << "in the summary at the top";
    EXPECT_NE(page.find("<tr id=\"a1\" class=\"loses-most\">"), std::string::npos);
    // Looks for the start of a class attribute, so a row of slot 0 with any class directly after
    // its id would fail.
    EXPECT_EQ(page.find("<tr id=\"a0\" class"), std::string::npos) << "the base archive wins";
    const CliResult run = RunCli({});
    // The console words it without the page's markup, so the shared part is matched as plain text.
    EXPECT_NE(run.err.find("renamed 0mod.big it would win"), std::string::npos)
        << "the console's name: " << run.err;

    // The second r.fsh must not turn into a loss of slot 2 to itself, neither in the matrix nor as
    // a list of names. It is counted in the repeats below, while the lost count stays 0.
    EXPECT_EQ(MatrixCell(page, 2, 2), std::nullopt);
    EXPECT_EQ(page.find("id=\"p2-2\""), std::string::npos) << "no pair of rep.big and itself";
    const auto counts = CountsOf(page, 2);
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->lost, "0");
    EXPECT_NE(page.find("<span class=\"repeats\">1</span>"), std::string::npos);
    EXPECT_NE(page.find("Repeats 1 name it holds before (the first of each is kept):</p>\n<ol><li "
                        "class=\"name\">r.fsh</li></ol>"),
              std::string::npos);
}

// The page never replaces a file that a run reads or writes.
TEST(CliReportTest, RefusesToReplaceAFileOfTheRun) {
    ScopedTempDir dir;
    const Bytes archive = BigBuilder().Add("x.fsh").Build();
    dir.Put("a.big", archive);
    // The run comes first so that fifa.fat exists; both files are then compared byte for byte
    // after the refusals.
    ASSERT_EQ(RunCli({}).status, 0);
    const Bytes fat = ReadFile("fifa.fat");
    // One file that a run reads and one that it writes.
    for (const char* target : {"a.big", "fifa.fat"}) {
        const CliResult result = RunCli({"report", "-o", target});
        EXPECT_EQ(result.status, 64) << Describe(result);
        EXPECT_EQ(result.err, std::string("zelvor-cli: report: -o ") + target +
                                  ": a file that a run reads or writes; the page goes to another "
                                  "file\n");
    }
    EXPECT_EQ(ReadFile("a.big"), archive);
    EXPECT_EQ(ReadFile("fifa.fat"), fat);
}

// Every name is text: escaped markup and quotes, control bytes as escapes,
// bytes that are not UTF-8 as U+FFFD; the page's only markup is its own.
TEST(CliReportTest, HostileNamesAreText) {
    ScopedTempDir dir;
    PutHostileFolder(dir);
    const std::string page = ReportOut();

    // The browser test uses the same folder and the same expected names, there as the browser's
    // DOM holds them.
    EXPECT_EQ(PairNames(page, 1, 0), kHostileEntriesShown);
    EXPECT_EQ(MatrixCell(page, 1, 0), std::to_string(kHostileEntries.size()));
    EXPECT_NE(page.find("<span class=\"name\"><span class=\"esc\">\\x1b</span>[2J.big</span>"),
              std::string::npos);
    EXPECT_NE(page.find("<span class=\"name\">&lt;i&gt;&quot;&amp;&#39;.big</span>"),
              std::string::npos);
    // Inside an attribute the escape is plain text, as no span can stand there; in the cell above
    // the same name has its \x1b marked up.
    EXPECT_NE(page.find("title=\"\\x1b[2J.big\""), std::string::npos);
    EXPECT_NE(page.find("title=\"&lt;i&gt;&quot;&amp;&#39;.big\""), std::string::npos);
    EXPECT_NE(page.find("<span class=\"name\">&lt;img src=x onerror=alert(1)&gt;.big</span>"),
              std::string::npos)
        << "refused, too long";
    // The bytes c3 bf are U+00FF in UTF-8, a character of its own and not the replacement
    // character.
    EXPECT_NE(page.find("<span class=\"name\">bad\xc3\xbf.big</span>"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;document.title=&#39;pwned&#39;&lt;/script&gt;.md"),
              std::string::npos);
    EXPECT_NE(page.find("<span class=\"name\">.&lt;b&gt;&quot;&#39;</span>"), std::string::npos);
    EXPECT_NE(page.find("<p class=\"more\">and 1 entry under other extensions</p>"),
              std::string::npos)
        << "an extension too long for a type's";

    // A list of what is allowed, not of what is forbidden: script, img, b and i, which the hostile
    // names try to bring in, are not on it, nor is anything else unexpected. A new element in the
    // page has to be added here.
    const std::set<std::string> elements = {
        "!DOCTYPE", "html",    "head",    "meta",    "title", "style", "body",  "h1", "h2", "h3",
        "p",        "nav",     "a",       "section", "table", "thead", "tbody", "tr", "th", "td",
        "span",     "details", "summary", "ol",      "ul",    "li",    "pre",   "div"};
    // Leaves out src, style and handlers such as onerror, so an attribute that slipped out of a
    // quoted name is noticed.
    const std::set<std::string> attributes = {"html", "lang", "charset", "http-equiv", "content",
                                              "name", "id",   "class",   "href",       "title"};
    const Markup markup = MarkupOf(page);
    for (const std::string& element : markup.elements) {
        EXPECT_TRUE(elements.contains(element)) << "element " << element;
    }
    for (const std::string& attribute : markup.attributes) {
        EXPECT_TRUE(attributes.contains(attribute)) << "attribute " << attribute;
    }
    for (const char byte : page) {
        // char may be signed, and a byte such as c3 would then be negative and fail the comparison
        // with 0x20. Of the bytes below 0x20 only the line feed passes, not even a tab.
        const auto b = static_cast<unsigned char>(byte);
        EXPECT_TRUE(b >= 0x20 || b == '\n') << "control byte " << int(b);
    }
    EXPECT_TRUE(DecodeUtf8(page)) << "valid UTF-8 throughout";
}

}  // namespace

}  // namespace zelvor
