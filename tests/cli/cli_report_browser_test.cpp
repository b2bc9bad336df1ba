// report in a real browser: headless Chromium opens the page zelvor-cli wrote
// for the sample game and for a folder of hostile names, and the DOM it made
// (--dump-dom) holds the cells, counts and names, with no script of a name run.
// Skipped where no Chromium is installed (ZELVOR_CHROMIUM names one, else
// chromium, chromium-browser or google-chrome on PATH).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "tests/cli/cli_process.h"
#include "tests/cli/report_page.h"
#include "tests/support/big_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/text_search.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

std::optional<fs::path> FindChromium() {
    if (const char* named = std::getenv("ZELVOR_CHROMIUM"); named != nullptr && *named != '\0') {
        return fs::path(named);
    }
    const char* path = std::getenv("PATH");
    for (const char* name : {"chromium", "chromium-browser", "google-chrome"}) {
        std::istringstream folders(path != nullptr ? path : "/usr/bin:/bin");
        for (std::string folder; std::getline(folders, folder, ':');) {
            const fs::path candidate = fs::path(folder) / name;
            if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
        }
    }
    return std::nullopt;
}

// The DOM that Chromium makes of the report zelvor-cli writes in the current
// folder, and the page itself.
struct Opened {
    std::string page, dom;
};

// The DOM that Chromium makes of `page` (a file of the current folder), in a
// window of 1280 x 800.
std::string DomOf(const fs::path& chromium, const std::string& page,
                  const std::vector<std::string>& flags = {}) {
    CliRun run;
    run.program = chromium.string();
    // No connection is tried (this machine's network may be closed), nothing
    // of the user's profile is read; a browser started as root needs no sandbox.
    run.args = {"--headless",
                "--disable-gpu",
                "--disable-quic",
                "--no-first-run",
                "--disable-background-networking",
                "--disable-component-update",
                "--disable-sync",
                "--user-data-dir=" + (fs::current_path() / "browser-profile").string(),
                "--window-size=1280,800",
                "--dump-dom",
                "file://" + (fs::current_path() / page).string()};
    run.args.insert(run.args.begin(), flags.begin(), flags.end());
    if (::geteuid() == 0) run.args.insert(run.args.begin(), "--no-sandbox");
    const CliResult browser = RunProgram(run);
    EXPECT_EQ(browser.status, 0) << Describe(browser);
    return browser.out;
}

Opened OpenReport(const fs::path& chromium) {
    Opened opened;
    const CliResult report = RunCli({"report"});
    EXPECT_EQ(report.status, 0) << Describe(report);
    const Bytes bytes = ReadFile("zelvor-report.html");
    opened.page.assign(bytes.begin(), bytes.end());
    opened.dom = DomOf(chromium, "zelvor-report.html");
    return opened;
}

// Where the report's parts lie on its first screen, 1280 x 800: a page of the
// test's own shows the report in a frame of that size and writes the top and
// bottom of each part (in pixels) into its DOM. The report itself runs no
// script; its frame is read from outside.
struct Box {
    int top = -1, bottom = -1;
};

std::map<std::string, Box> LayoutOf(const fs::path& chromium) {
    const CliResult report = RunCli({"report"});
    EXPECT_EQ(report.status, 0) << Describe(report);
    WriteFile("probe.html", ToBytes(R"(<!DOCTYPE html><html><body style="margin:0">
<iframe id="f" src="zelvor-report.html" style="border:0;width:1280px;height:800px"></iframe>
<script>
document.getElementById('f').addEventListener('load', function () {
  var d = this.contentDocument, out = [];
  ['fat', 'refusals', 'conflict-summary', 'archives'].forEach(function (id) {
    var r = d.getElementById(id).getBoundingClientRect();
    out.push(id + ' ' + Math.round(r.top) + ' ' + Math.round(r.bottom));
  });
  var p = document.createElement('pre');
  p.id = 'layout';
  p.textContent = out.join(' ');
  document.body.appendChild(p);
});
</script></body></html>)"));
    const std::string dom = DomOf(chromium, "probe.html", {"--allow-file-access-from-files"});
    std::map<std::string, Box> boxes;
    const std::size_t start = dom.find("<pre id=\"layout\">");
    if (start == std::string::npos) {
        ADD_FAILURE() << "no layout: " << dom.substr(0, 2000);
        return boxes;
    }
    std::istringstream layout(dom.substr(start + 17, dom.find("</pre>", start) - start - 17));
    std::string id;
    Box box;
    while (layout >> id >> box.top >> box.bottom) boxes[id] = box;
    return boxes;
}

// HTML text as the DOM serializes it: quotes as they are.
std::string AsInDom(std::string text) {
    for (const auto& [reference, character] : {std::pair{"&quot;", "\""}, {"&#39;", "'"}}) {
        for (std::size_t at; (at = text.find(reference)) != std::string::npos;) {
            text.replace(at, std::string_view(reference).size(), character);
        }
    }
    return text;
}

class CliReportBrowserTest : public testing::Test {
  protected:
    void SetUp() override {
        chromium_ = FindChromium();
        if (!chromium_) GTEST_SKIP() << "no Chromium: install chromium or set ZELVOR_CHROMIUM";
    }
    std::optional<fs::path> chromium_;
};

TEST_F(CliReportBrowserTest, SampleGameShowsItsCellsAndCounts) {
    ScopedTempDir dir;
    for (const auto& entry : fs::directory_iterator(SAMPLE_GAME_DIR)) {
        fs::copy_file(entry.path(), dir.path() / entry.path().filename());
    }
    ASSERT_EQ(RunCli({}).status, 0);
    const std::string dom = OpenReport(*chromium_).dom;
    ASSERT_NE(dom.find("<title>Zelvor report</title>"), std::string::npos) << dom.substr(0, 500);

    // patch.big (slot 2) loses data/loc/eng.loc to data.big (slot 0), and no
    // other name to any archive.
    EXPECT_EQ(MatrixCell(dom, 2, 0), "1");
    EXPECT_EQ(PairNames(dom, 2, 0), std::vector<std::string>{"data/loc/eng.loc"});
    for (int loser = 0; loser < 3; ++loser) {
        for (int winner = 0; winner < 3; ++winner) {
            if (loser != 2 || winner != 0) {
                EXPECT_EQ(MatrixCell(dom, loser, winner), std::nullopt);
            }
        }
    }
    const std::vector<std::vector<std::string>> counts = {
        {"5", "0", "0"}, {"4", "0", "1"}, {"2", "1", "0"}};
    for (int slot = 0; slot < 3; ++slot) {
        const std::optional<ArchiveCounts> shown = CountsOf(dom, slot);
        ASSERT_TRUE(shown) << slot;
        EXPECT_EQ((std::vector<std::string>{shown->served, shown->lost, shown->unsupported}),
                  counts[slot])
            << "slot " << slot;
    }
    EXPECT_NE(dom.find("readme.md"), std::string::npos);
    EXPECT_EQ(FatStateOf(dom), "up-to-date");
}

TEST_F(CliReportBrowserTest, NoScriptOfANameRuns) {
    ScopedTempDir dir;
    PutHostileFolder(dir);
    const Opened opened = OpenReport(*chromium_);
    const std::string& dom = opened.dom;
    ASSERT_NE(dom.find("<body>"), std::string::npos) << dom.substr(0, 500);

    // A name's script would have changed the title and added "pwned" to the body.
    EXPECT_NE(dom.find("<title>Zelvor report</title>"), std::string::npos);
    EXPECT_EQ(Occurrences(dom, "pwned"), Occurrences(opened.page, "pwned"));
    std::vector<std::string> shown;
    for (const std::string& name : kHostileEntriesShown) shown.push_back(AsInDom(name));
    EXPECT_EQ(PairNames(dom, 1, 0), shown);
    EXPECT_EQ(MatrixCell(dom, 1, 0), std::to_string(kHostileEntries.size()));
    for (const std::string& element : MarkupOf(dom).elements) {
        EXPECT_TRUE(element != "script" && element != "img" && element != "b" && element != "i")
            << "an element of a name: " << element;
    }
}

// The state of the fat, the refusals and the conflicts summed up stand in
// the first screen, above the table of archives: in the sample game, in a
// modded folder with refusals and a mod that loses all it holds, and in a
// folder of 101 matches.
TEST_F(CliReportBrowserTest, TheAnswerStandsAboveTheArchives) {
    const auto put = [](const ScopedTempDir& dir, const std::string& shape) {
        if (shape == "sample game") {
            for (const auto& entry : fs::directory_iterator(SAMPLE_GAME_DIR)) {
                fs::copy_file(entry.path(), dir.path() / entry.path().filename());
            }
            return;
        }
        const int archives = shape == "modded" ? 45 : 101;
        for (int k = 0; k < archives; ++k) {
            BigBuilder archive;
            for (int n = 0; n < 30; ++n) archive.Add("data/shared/n" + std::to_string(n) + ".fsh");
            archive.Add("data/own/a" + std::to_string(k) + ".fsh");
            const std::string number = (k < 10 ? "00" : k < 100 ? "0" : "") + std::to_string(k);
            dir.Put("mod" + number + ".big", archive.Build());
        }
        if (shape == "modded") {
            for (const char* name : {"broken.big", "notes.big", "older.big"}) {
                dir.Put(name, ToBytes("not an archive"));
            }
        }
    };
    for (const std::string shape : {"sample game", "modded", "101 matches"}) {
        SCOPED_TRACE(shape);
        ScopedTempDir dir;
        put(dir, shape);
        const std::map<std::string, Box> boxes = LayoutOf(*chromium_);
        ASSERT_EQ(boxes.size(), 4u);
        for (const char* part : {"fat", "refusals", "conflict-summary"}) {
            EXPECT_GE(boxes.at(part).top, 0) << part;
            EXPECT_LE(boxes.at(part).bottom, 800) << part << " within the first screen";
            EXPECT_LE(boxes.at(part).bottom, boxes.at("archives").top) << part;
        }
    }
}

}  // namespace

}  // namespace zelvor
