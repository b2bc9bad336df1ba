/*
 * Turns a finished report into one HTML page that needs no other resource, and decides how many
 * names its lists may show. HtmlReport first shares a byte budget among the lists through
 * NamesShown, then appends the glance, the archive table, the matrix and the details of each
 * archive to a single string. The sections link to one another by ids built from slot numbers, so
 * the code that writes an id and the code that links to it must agree. NameLists uses the same
 * sharing rule while names are still being collected, so that what it holds stays near the budget.
 */
#include "cli/html_report.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>
#include <unordered_map>

#include "cli/html_text.h"
#include "formats/fat_table.h"

namespace zelvor {

namespace {

// Has to equal the highest td.s class in the style sheet below, s8; s0 is for empty cells. A
// larger number needs more rules there, or the fullest cells lose their colour.
constexpr int kShades = 8;

// The policy in the head lets a browser apply inline styles and load nothing else, so a script,
// image or outside style sheet added to the page would not work. Class names are shared with the
// functions below and have to be changed in both places. The body opened here is closed in
// HtmlReport.
constexpr char kHead[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Zelvor report</title>
<style>
body { font: 14px/1.4 system-ui, sans-serif; margin: 1em 1.5em; color: #1b1f24; background: #fff; }
h1 { font-size: 1.4em; margin: 0 0 .2em; }
h2 { font-size: 1.2em; margin: 1.4em 0 .5em; border-bottom: 1px solid #d0d7de; }
h3 { font-size: 1em; margin: 1.2em 0 .4em; }
p { margin: .3em 0; }
table { border-collapse: collapse; }
th, td { padding: .15em .6em; text-align: left; vertical-align: top; }
thead th { border-bottom: 1px solid #8c959f; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
tbody tr:nth-child(even) { background: #f6f8fa; }
.name { font-family: ui-monospace, monospace; overflow-wrap: anywhere; }
.esc { color: #a40e26; background: #ffebe9; border-radius: 2px; }
.slot, .folder { color: #57606a; }
.refused td, .left-out td { background: #fff8c5; }
nav { margin: .8em 0 0; }
nav a { margin-right: 1em; }
.glance { display: grid; grid-template-columns: repeat(3, minmax(0, 1fr)); gap: 1em; margin-top: .6em; }
.glance > section { border: 1px solid #d0d7de; border-radius: 6px; padding: .5em .8em; }
.glance h2 { margin: 0 0 .4em; font-size: 1.1em; }
.glance ul { margin: .2em 0; padding-left: 1.2em; }
.glance li { margin: .2em 0; }
.glance pre { max-height: 12em; overflow: auto; margin: .3em 0; }
.loses-most { color: #a40e26; font-weight: bold; }
tr.loses-most td { background: #ffebe9; }
.win { font-family: ui-monospace, monospace; background: #dafbe1; padding: 0 .2em; }
.wide { overflow-x: auto; }
table.matrix td, table.matrix th { border: 1px solid #d0d7de; text-align: center; min-width: 2.2em; }
table.matrix th.row { text-align: left; white-space: nowrap; }
table.matrix th.col { vertical-align: bottom; padding: .3em .1em; }
table.matrix th.col span.up { writing-mode: vertical-rl; transform: rotate(180deg); white-space: nowrap; }
table.matrix a { color: inherit; text-decoration: none; }
table.matrix td a { display: block; }
td.s0 { background: #fff; }
td.s1 { background: #fde0dd; } td.s2 { background: #fcc5c0; } td.s3 { background: #fa9fb5; }
td.s4 { background: #f768a1; } td.s5 { background: #dd3497; color: #fff; }
td.s6 { background: #ae017e; color: #fff; } td.s7 { background: #7a0177; color: #fff; }
td.s8 { background: #49006a; color: #fff; }
details { margin: .3em 0; }
summary { cursor: pointer; }
details > ol, details > ul { margin: .3em 0 .3em 1em; }
.more { color: #57606a; font-style: italic; }
.state { font-weight: bold; padding: .3em .6em; display: inline-block; border-radius: 4px; margin: 0 0 .3em; }
.state.up-to-date { background: #dafbe1; }
.state.stale, .state.nothing-read { background: #fff8c5; }
.state.missing, .state.damaged { background: #ffebe9; }
pre { background: #f6f8fa; padding: .6em; overflow-x: auto; white-space: pre-wrap; }
@media (max-width: 60em) { .glance { grid-template-columns: 1fr; } }
@media print {
  body { margin: 0; font-size: 11pt; }
  .glance { grid-template-columns: 1fr; }
  .glance pre, .wide { max-height: none; overflow: visible; }
  nav { display: none; }
  a { color: inherit; text-decoration: none; }
  tr, details { break-inside: avoid; }
}
</style>
</head>
<body>
)";

std::string Number(std::uint64_t value) {
    std::string digits = std::to_string(value), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits left, itself included, are a multiple of
        // three: in 1234567 that is so with 6 left and with 3 left, which gives 1,234,567. The
        // test on i keeps a comma from leading 123456.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

// The singular is for exactly 1; a count of 0 takes the plural.
std::string Plural(std::uint64_t count, std::string_view one, std::string_view many) {
    return Number(count) + " " + std::string(count == 1 ? one : many);
}

// The prefix keeps the kinds of target apart: "a3" is the row of slot 3 in the archive table, "d3"
// its details.
std::string Id(std::string_view prefix, int a) {
    return std::string(prefix) + std::to_string(a);
}

// Loser first, then winner, as in "p5-2". The matrix cells, the lists of losses and the details
// they lead to all take the id from here.
std::string PairId(const ReportPair& pair) {
    // Built by appending: GCC 12 warns (-Wrestrict) at a short literal + a temporary string.
    return Id("p", pair.loser) + "-" + std::to_string(pair.winner);
}

std::string NameSpan(std::string_view name) {
    return "<span class=\"name\">" + HtmlText(name) + "</span>";
}

// The same for text that is UTF-8 wherever it can be: the folder, a refused
// or left-out match.
std::string TextSpan(std::string_view text) {
    return "<span class=\"name\">" + HtmlTextOfUtf8(text) + "</span>";
}

// "slot 3 name", linked to the archive's row.
std::string ArchiveLink(const GameReport& report, int slot) {
    // The slot is used as an index unchecked, so it has to be below the number of archives. The
    // target row is written by AppendArchives.
    return "<a href=\"#" + Id("a", slot) + "\">slot " + std::to_string(slot) + "</a> " +
           NameSpan(report.archives[slot].name);
}

// The name under which the archive would sort before those it loses to and
// win, as the console words it.
std::string WinningText(const ReportArchive& archive) {
    // With no name worked out for the archive, the reader is told what such a name would have to
    // be like.
    if (archive.winningName.empty()) {
        return "a name of at most " + std::to_string(FatTable::kMaxArchiveNameLength) +
               " characters that sorts before the archives it loses to would make it win";
    }
    return "renamed <span class=\"win\">" + HtmlText(archive.winningName) + "</span> it would win";
}

// Every list of names on the page, for one budget.
std::vector<const ReportNames*> ListsOf(const GameReport& report) {
    // The pointers lead into the report itself, and AppendNames later finds a list by its address.
    // The report must therefore stay in place and unchanged until the page is done.
    std::vector<const ReportNames*> lists;
    for (const ReportPair& pair : report.pairs) lists.push_back(&pair.names);
    for (const ReportArchive& archive : report.archives) {
        lists.push_back(&archive.repeats);
        for (const auto& [extension, names] : archive.byExtension) lists.push_back(&names);
    }
    return lists;
}

// How many names each list of the page shows.
using Shown = std::unordered_map<const ReportNames*, std::size_t>;

// A list of names and, when there were more, their count.
void AppendNames(std::string& page, const ReportNames& names, const Shown& lists) {
    const auto known = lists.find(&names);
    // A list missing from the map shows no names, just its count. Since the key is the address, a
    // copy of a list is missing too, even if its contents are the same.
    const std::size_t shown = known != lists.end() ? known->second : 0;
    if (shown > 0) {
        page += "<ol>";
        for (std::size_t k = 0; k < shown; ++k) {
            page += "<li class=\"name\">";
            AppendHtmlText(page, names.first[k]);
            page += "</li>";
        }
        page += "</ol>\n";
    }
    // The count covers names that were never stored as well: with a count of 500 and 20 shown, the
    // line says "and 480 more".
    if (names.count > shown) {
        page += "<p class=\"more\">and " + Plural(names.count - shown, "more", "more") + "</p>\n";
    }
}

void AppendFatState(std::string& page, const GameReport& report) {
    static const std::map<std::string, std::string> kWords = {
        {"up-to-date", "up to date"}, {"stale", "stale"},     {"nothing-read", "not written"},
        {"missing", "missing"},       {"damaged", "damaged"},
    };
    // The state does double duty: it is the key to the words shown, and it goes into the class
    // attribute, where the style sheet colours it. A new state needs an entry in the map, or the
    // page says "unknown", and a rule in kHead if it is to have a colour.
    const auto word = kWords.find(report.fat.state);
    page += "<section id=\"fat\">\n<h2>fifa.fat</h2>\n<p class=\"state " + report.fat.state +
            "\">fifa.fat is " + (word != kWords.end() ? word->second : "unknown") + "</p>\n";
    if (report.writesFat) {
        page += "<p>A run would write it with " +
                Plural(report.archives.size(), "archive", "archives") + " and " +
                Plural(report.records, "record", "records") + ".</p>\n";
    } else {
        page += "<p>No archive can be read: a run would write no fifa.fat.</p>\n";
    }
    page += "<pre>";
    for (const std::string& line : report.fat.lines) {
        AppendHtmlText(page, line);
        // The line break survives on the page because the lines stand in a pre element.
        page += '\n';
    }
    page += "</pre>\n</section>\n";
}

void AppendRefusalSummary(std::string& page, const GameReport& report) {
    page += "<section id=\"refusals\">\n<h2>Refused</h2>\n";
    // The counts decide, not the lists, which may hold fewer matches than were counted.
    if (report.refusedCount == 0 && report.leftOutCount == 0) {
        page += "<p>No match is refused: a run reads every archive.</p>\n</section>\n";
        return;
    }
    if (report.refusedCount > 0) {
        page +=
            "<p>" + Plural(report.refusedCount, "match is", "matches are") + " not read:</p>\n<ul>";
        for (std::size_t k = 0; k < report.refused.size() && k < kSummaryRows; ++k) {
            // One line for each match here: what the reader found wrong if that is known, else the
            // general reason. The table in AppendArchives gives both.
            const ReportRefusal& refusal = report.refused[k];
            page += "<li>" + TextSpan(refusal.name) + ": " +
                    (refusal.why.empty() ? HtmlTextOfUtf8(refusal.reason) : HtmlText(refusal.why)) +
                    "</li>";
        }
        page += "</ul>\n";
        if (report.refusedCount > kSummaryRows) {
            // The link leads to a heading that AppendArchives writes when the list of refusals has
            // at least one element.
            page += "<p class=\"more\">and " + Number(report.refusedCount - kSummaryRows) +
                    " more (<a href=\"#refused\">all refused</a>)</p>\n";
        }
    }
    if (report.leftOutCount > 0) {
        page += "<p>" + Plural(report.leftOutCount, "match is", "matches are") +
                " left out after the 99th archive: a fat has 99 slots (<a "
                "href=\"#left-out\">which</a>).</p>\n";
    }
    page += "</section>\n";
}

// Losses to other archives come from the pairs, and repeats within one archive from the archives,
// so the two are added up and told apart. Both slots of a pair must be valid indexes into the
// archives.
void AppendConflictSummary(std::string& page, const GameReport& report) {
    page += "<section id=\"conflict-summary\">\n<h2>Conflicts</h2>\n";
    std::uint64_t lost = 0, repeats = 0;
    std::vector<std::uint64_t> kept(report.archives.size(), 0);
    for (const ReportPair& pair : report.pairs) {
        lost += pair.names.count;
        // The same names are counted from the winner's side, to rank the archives that keep the
        // most.
        kept[pair.winner] += pair.names.count;
    }
    for (const ReportArchive& archive : report.archives) repeats += archive.repeats.count;
    if (lost == 0) {
        page += "<p>No archive loses a name to another.</p>\n";
    } else {
        page += "<p>" + Plural(lost, "entry loses its name", "entries lose their names") +
                " to an archive read before (<a href=\"#matrix\">who to whom</a>).</p>\n";
        std::vector<int> winners;
        for (std::size_t slot = 0; slot < kept.size(); ++slot) {
            if (kept[slot] > 0) winners.push_back(static_cast<int>(slot));
        }
        // The winners were gathered in slot order and the sort is stable, so archives with equal
        // counts stay in the order they are read.
        std::stable_sort(winners.begin(), winners.end(),
                         [&](int a, int b) { return kept[a] > kept[b]; });
        page += "<p>Win most:</p><ul>";
        for (std::size_t k = 0; k < winners.size() && k < 3; ++k) {
            page += "<li>" + ArchiveLink(report, winners[k]) + " keeps " +
                    Plural(kept[winners[k]], "name", "names") + " that later archives hold</li>";
        }
        page += "</ul>\n";
        std::vector<int> losers;
        for (std::size_t slot = 0; slot < report.archives.size(); ++slot) {
            if (report.archives[slot].losesMost) losers.push_back(static_cast<int>(slot));
        }
        if (losers.empty()) {
            page += "<p>No archive loses most of what it holds.</p>\n";
        } else {
            page += "<p class=\"loses-most\">Lose most of what they hold (sort too late):</p><ul>";
            for (std::size_t k = 0; k < losers.size() && k < kSummaryRows; ++k) {
                const ReportArchive& archive = report.archives[losers[k]];
                // The archive's losses include the names it repeats itself, so those are taken
                // off: 12 lost with 2 repeats shows 10. The losses must not be fewer than the
                // repeats, or the unsigned number printed would be enormous.
                page += "<li>" + ArchiveLink(report, losers[k]) + " loses " +
                        Number(archive.lost - archive.repeats.count) + " of its " +
                        Plural(archive.entries, "name", "names") + "; " + WinningText(archive) +
                        "</li>";
            }
            page += "</ul>\n";
            if (losers.size() > kSummaryRows) {
                page += "<p class=\"more\">and " + Number(losers.size() - kSummaryRows) +
                        " more (<a href=\"#archives\">marked in the table</a>)</p>\n";
            }
        }
    }
    // Told even when no archive loses to another, since an archive can repeat a name all on its
    // own.
    if (repeats > 0) {
        page += "<p>" + Plural(repeats, "entry repeats", "entries repeat") +
                " a name its own archive holds before; the first is kept.</p>\n";
    }
    page += "</section>\n";
}

void AppendGlance(std::string& page, const GameReport& report) {
    page += "<h1>Zelvor report</h1>\n<p class=\"folder\">Folder: " + TextSpan(report.folder) +
            "</p>\n<div class=\"glance\" id=\"glance\">\n";
    // These three sections are the children of the grid, one for each of its three columns, and
    // their order here is their order on the page. The div has to be closed before the navigation,
    // or that would become a fourth cell.
    AppendFatState(page, report);
    AppendRefusalSummary(page, report);
    AppendConflictSummary(page, report);
    page +=
        "</div>\n<nav><a href=\"#archives\">Archives</a><a href=\"#matrix\">Who loses to "
        "whom</a><a href=\"#each\">Each archive</a></nav>\n";
}

void AppendArchives(std::string& page, const GameReport& report) {
    page += "<section id=\"archives\">\n<h2>Archives, in the order a run reads them</h2>\n";
    if (report.archives.empty()) {
        page += "<p>None.</p>\n";
    } else {
        page +=
            "<table class=\"archives\"><thead><tr><th class=\"num\">Slot</th><th>Name</th>"
            "<th class=\"num\">Entries</th><th class=\"num\">Size (bytes)</th>"
            "<th class=\"num\">Serves</th><th class=\"num\">Loses</th><th></th></tr></thead>"
            "<tbody>\n";
        for (std::size_t slot = 0; slot < report.archives.size(); ++slot) {
            const ReportArchive& archive = report.archives[slot];
            // This id is what ArchiveLink points to from everywhere on the page, so each slot
            // needs its row, even an archive that serves and loses nothing.
            page += "<tr id=\"" + Id("a", static_cast<int>(slot)) + "\"" +
                    (archive.losesMost ? " class=\"loses-most\"" : "") + "><td class=\"num\">" +
                    std::to_string(slot) + "</td><td>" + NameSpan(archive.name);
            const std::string inSlot = HtmlTextOfSlot(archive.slotName);
            // The two names are compared as they would appear in HTML, not byte by byte, so the
            // note is added just where the reader would see a difference.
            if (inSlot != HtmlText(archive.name)) {
                page += " <span class=\"slot\">(in the fat as <span class=\"name\">" + inSlot +
                        "</span>)</span>";
            }
            // The size is optional, and a question mark stands for one that is not known. The
            // losses leave out the archive's own repeats, as in the summary.
            page += "</td><td class=\"num\">" + Number(archive.entries) +
                    "</td><td class=\"num\">" + (archive.size ? Number(*archive.size) : "?") +
                    "</td><td class=\"num\">" + Number(archive.served) + "</td><td class=\"num\">" +
                    Number(archive.lost - archive.repeats.count) + "</td><td>";
            if (archive.losesMost) {
                page += "<span class=\"loses-most\">loses most: sorts too late</span>; " +
                        WinningText(archive);
            }
            page += "</td></tr>\n";
        }
        page += "</tbody></table>\n";
    }
    // The heading carries the id that the summary links to, and is left out along with the table
    // when there is nothing to list.
    if (!report.refused.empty()) {
        page +=
            "<h3 id=\"refused\">Refused</h3>\n<table class=\"refused\"><thead><tr><th>Name</th>"
            "<th>Why</th></tr></thead><tbody>\n";
        for (const ReportRefusal& refusal : report.refused) {
            // The run's warning, then what the reader found wrong and where.
            page +=
                "<tr><td>" + TextSpan(refusal.name) + "</td><td>" + HtmlTextOfUtf8(refusal.reason);
            if (!refusal.why.empty())
                page += "<br><span class=\"why\">" + HtmlText(refusal.why) + "</span>";
            page += "</td></tr>\n";
        }
        page += "</tbody></table>\n";
        // The list may be shorter than the count; the difference is told so that the table does
        // not pass for complete.
        if (report.refusedCount > report.refused.size()) {
            page += "<p class=\"more\">and " + Number(report.refusedCount - report.refused.size()) +
                    " more</p>\n";
        }
    }
    if (!report.leftOut.empty()) {
        page +=
            "<h3 id=\"left-out\">Left out</h3>\n<table class=\"left-out\"><thead><tr><th>Name</th>"
            "<th>Why</th></tr></thead><tbody>\n";
        for (const std::string& name : report.leftOut) {
            page += "<tr><td>" + TextSpan(name) +
                    "</td><td>after the 99th archive: a fat has 99 slots</td></tr>\n";
        }
        page += "</tbody></table>\n";
        if (report.leftOutCount > report.leftOut.size()) {
            page += "<p class=\"more\">and " + Number(report.leftOutCount - report.leftOut.size()) +
                    " more</p>\n";
        }
    }
    page += "</section>\n";
}

void AppendMatrix(std::string& page, const GameReport& report, const Shown& shown) {
    page += "<section id=\"matrix\">\n<h2>Who loses to whom</h2>\n";
    // The section is written even without pairs, because the navigation and the archives' readers
    // are led to its id.
    if (report.pairs.empty()) {
        page += "<p>No archive loses a name to another.</p>\n</section>\n";
        return;
    }
    // The set sorts the slots and drops repeats. It serves for the rows and the columns alike, so
    // an archive without any conflict takes no room in the table.
    std::set<int> involved;
    std::uint64_t most = 0;
    for (const ReportPair& pair : report.pairs) {
        involved.insert(pair.loser);
        involved.insert(pair.winner);
        // The largest count is the top of the colour scale and must be above 0 by the time cells
        // are shaded, since its logarithm is a divisor.
        most = std::max(most, pair.names.count);
    }
    page +=
        "<p>A row's archive loses the names in its cells to the column's archive, which a run "
        "reads first (the first archive read keeps a name). A number leads to the names of that "
        "pair.</p>\n<div class=\"wide\"><table class=\"matrix\"><thead><tr><th>loses to "
        "&rarr;</th>";
    for (const int slot : involved) {
        page += "<th class=\"col\" title=\"" + HtmlAttribute(report.archives[slot].name) +
                "\"><a href=\"#" + Id("a", slot) + "\"><span class=\"up\">" + std::to_string(slot) +
                " " + NameSpan(report.archives[slot].name) + "</span></a></th>";
    }
    page += "</tr></thead><tbody>\n";
    // One iterator walks through the pairs while the cells are written in order, so the pairs have
    // to be sorted by loser, then by winner. A pair out of order would be stepped over and its
    // cell left empty.
    auto pair = report.pairs.begin();
    for (const int loser : involved) {
        page += "<tr><th class=\"row\" title=\"" + HtmlAttribute(report.archives[loser].name) +
                "\">" + ArchiveLink(report, loser) + "</th>";
        for (const int winner : involved) {
            // Moves past pairs that lie before this cell, such as the one just written. With pairs
            // (2,0), (2,1) and (5,0), the cell for 2 and 2 steps on to (5,0) and stays empty; the
            // iterator then waits there for row 5.
            while (pair != report.pairs.end() &&
                   (pair->loser < loser || (pair->loser == loser && pair->winner < winner))) {
                ++pair;
            }
            if (pair == report.pairs.end() || pair->loser != loser || pair->winner != winner) {
                page += "<td class=\"s0\"></td>";
                continue;
            }
            // Shaded on a logarithmic scale: 1 is the lightest, the most the darkest.
            const double share = std::log1p(static_cast<double>(pair->names.count)) /
                                 std::log1p(static_cast<double>(most));
            // If the largest count is 1000, a pair with 10 names has a share of about 0.35, times
            // 8 is 2.8, so shade 3; one name gives 0.8, so shade 1. On a linear scale both would
            // get shade 1. The clamp keeps the class within the style sheet should rounding go
            // past either end.
            const int shade = std::clamp(static_cast<int>(std::ceil(share * kShades)), 1, kShades);
            page += "<td id=\"c" + std::to_string(loser) + "-" + std::to_string(winner) +
                    "\" class=\"s" + std::to_string(shade) + "\"><a href=\"#" + PairId(*pair) +
                    "\">" + Number(pair->names.count) + "</a></td>";
        }
        page += "</tr>\n";
    }
    page += "</tbody></table></div>\n<h3>The names of each pair</h3>\n";
    // Each pair gets its details, even if the budget leaves it no names, because the cells and the
    // lists of losses link to them.
    for (const ReportPair& each : report.pairs) {
        page += "<details id=\"" + PairId(each) + "\"><summary>" + ArchiveLink(report, each.loser) +
                " loses " + Plural(each.names.count, "name", "names") + " to " +
                ArchiveLink(report, each.winner) + "</summary>\n";
        AppendNames(page, each.names, shown);
        page += "</details>\n";
    }
    page += "</section>\n";
}

void AppendEachArchive(std::string& page, const GameReport& report, const Shown& shown) {
    page += "<section id=\"each\">\n<h2>Each archive</h2>\n";
    if (report.archives.empty()) page += "<p>None.</p>\n";
    for (std::size_t slot = 0; slot < report.archives.size(); ++slot) {
        const ReportArchive& archive = report.archives[slot];
        const int s = static_cast<int>(slot);
        // Closed until the reader opens it, with the numbers in the summary so that archives can
        // be compared without opening them.
        page += "<details id=\"" + Id("d", s) + "\"><summary>" + ArchiveLink(report, s) +
                ": serves <span class=\"served\">" + Number(archive.served) +
                "</span>, loses <span class=\"lost\">" +
                Number(archive.lost - archive.repeats.count) +
                "</span>, repeats <span "
                "class=\"repeats\">" +
                Number(archive.repeats.count) + "</span>, <span class=\"unsupported\">" +
                Number(archive.unsupported) + "</span> without a supported type</summary>\n";
        if (archive.losesMost) {
            page +=
                "<p><span class=\"loses-most\">Loses most of what it holds: it sorts too "
                "late</span>; " +
                WinningText(archive) + ".</p>\n";
        }
        // Gathered apart from the page, so that the heading and the list tags are written just
        // when there is a loss. The pairs are gone through once for every archive.
        std::string losses;
        for (const ReportPair& pair : report.pairs) {
            if (pair.loser != s) continue;
            losses += "<li>" + Plural(pair.names.count, "name", "names") + " to " +
                      ArchiveLink(report, pair.winner) + " (<a href=\"#" + PairId(pair) +
                      "\">the names</a>)</li>";
        }
        if (!losses.empty()) page += "<p>Loses:</p><ul>" + losses + "</ul>\n";
        if (archive.repeats.count > 0) {
            page += "<p>Repeats " + Plural(archive.repeats.count, "name", "names") +
                    " it holds before (the first of each is kept):</p>\n";
            AppendNames(page, archive.repeats, shown);
        }
        if (archive.cutShort) {
            // The first number is the entry after which the rest is left out, the second is how
            // many entries that leaves out.
            page += "<p>Cancel leaves out the rest after entry " +
                    std::to_string(archive.cutShort->first) + ": " +
                    Plural(archive.cutShort->second, "entry", "entries") + ".</p>\n";
        }
        if (!archive.byExtension.empty()) {
            // Pointers are sorted rather than copies, and not just for speed: AppendNames knows a
            // list by its address, so a copied group would show no names.
            std::vector<const std::pair<const std::string, ReportNames>*> groups;
            for (const auto& group : archive.byExtension) groups.push_back(&group);
            // The largest groups come first; groups of equal size keep the order they have in the
            // archive.
            std::stable_sort(groups.begin(), groups.end(), [](const auto* a, const auto* b) {
                return a->second.count > b->second.count;
            });
            page +=
                "<table class=\"unsupported\"><thead><tr><th>No supported type</th>"
                "<th class=\"num\">Entries</th><th>Names</th></tr></thead><tbody>\n";
            // Starts with the entries whose extensions have no group of their own, then takes in
            // the groups past the limit: 4 such entries and two more groups of 3 and 1 make 8.
            std::uint64_t hidden = archive.otherExtensions;
            for (std::size_t k = 0; k < groups.size(); ++k) {
                const auto& [extension, group] = *groups[k];
                if (k >= kExtensionsShown) {
                    hidden += group.count;
                    continue;
                }
                // An empty extension is a group like the others and gets words of its own, since a
                // lone dot would tell the reader nothing.
                page += "<tr><td>" +
                        (extension.empty()
                             ? std::string("(no extension)")
                             : "<span class=\"name\">." + HtmlText(extension) + "</span>") +
                        "</td><td class=\"num\">" + Number(group.count) + "</td><td>";
                AppendNames(page, group, shown);
                page += "</td></tr>\n";
            }
            page += "</tbody></table>\n";
            if (hidden > 0) {
                page += "<p class=\"more\">and " + Plural(hidden, "entry", "entries") +
                        " under other extensions</p>\n";
            }
        }
        page += "</details>\n";
    }
    page += "</section>\n";
}

}  // namespace

// Measures a name as AppendNames writes it, escaped and within its tags: a three-letter name that
// needs no escaping costs 3 + 22 = 25 bytes. If the markup of an item changes there, kItem has to
// follow, or the budget is reckoned wrongly. The list tags and the "more" line are not counted.
std::size_t ListedSize(std::string_view name) {
    static constexpr std::string_view kItem = "<li class=\"name\"></li>";
    // Kept between calls so that its memory is reused, one for each thread.
    thread_local std::string scratch;
    scratch.clear();
    AppendHtmlText(scratch, name);
    return scratch.size() + kItem.size();
}

// The index returned is the handle for Put. It stays valid, since Cut shortens lists but removes
// none.
std::size_t NameLists::Add(std::size_t most) {
    lists_.push_back({most, {}});
    return lists_.size() - 1;
}

void NameLists::Put(std::size_t list, std::string_view name) {
    List& each = lists_[list];
    // Counted before anything can turn the name away, so the total stays right for names that are
    // not stored.
    ++each.names.count;
    // Two limits apply: the list's own, and the one that the last Cut found a list could show.
    if (each.names.first.size() >= std::min(each.most, each_)) return;
    each.names.first.emplace_back(name);
    kept_ += ListedSize(name);
    // Waiting for twice the budget keeps cuts rare. A cut leaves at most the budget, so more than
    // that much again must be added before the next one, and the cost of measuring every list is
    // spread over many names.
    if (kept_ > 2 * budget_) Cut();
}

void NameLists::Cut() {
    std::vector<const ReportNames*> all;
    for (const List& each : lists_) all.push_back(&each.names);
    // Worked out for all lists together before any is shortened, because each list's share depends
    // on the sizes of the others.
    const std::vector<std::size_t> shown = NamesShown(all, budget_);
    each_ = 0;
    kept_ = 0;
    for (std::size_t k = 0; k < lists_.size(); ++k) {
        std::vector<std::string>& first = lists_[k].names.first;
        if (first.size() > shown[k]) {
            first.resize(shown[k]);
            first.shrink_to_fit();
        }
        // The limit for Put becomes the highest number of names that a list was granted.
        each_ = std::max(each_, shown[k]);
        // The sum is taken afresh from the names that remain, so it has to start from 0 above.
        for (const std::string& name : first) kept_ += ListedSize(name);
    }
}

// Every list gets the same number of names, as high as the budget allows, and a list that runs out
// leaves its share to the rest. What is then left buys one more name for some lists, in order.
// With names of 30 and 30 bytes in one list, 40 and 40 in another and a budget of 105, one name
// each costs 70; the 35 left pay for the second of 30 but not that of 40, so the result is 2 and
// 1.
std::vector<std::size_t> NamesShown(const std::vector<const ReportNames*>& lists,
                                    std::size_t budget) {
    // The bytes of the first k names of each list, for k up to the longest list.
    std::vector<std::size_t> bytes;
    for (const ReportNames* list : lists) {
        // One place more than the longest list has names, because the first stands for showing
        // none and stays 0.
        if (bytes.size() < list->first.size() + 1) bytes.resize(list->first.size() + 1, 0);
    }
    for (const ReportNames* list : lists) {
        std::size_t sum = 0;
        for (std::size_t k = 0; k < list->first.size(); ++k) {
            sum += ListedSize(list->first[k]);
            // The sum runs on within the list, so each place receives the cost of all its names up
            // to there, added to that of the other lists.
            bytes[k + 1] += sum;
        }
        // A shorter list has all its names in every larger k.
        for (std::size_t k = list->first.size() + 1; k < bytes.size(); ++k) bytes[k] += sum;
    }
    // The totals never fall as the number of names grows, so the search can stop at the first one
    // over the budget.
    std::size_t each = 0;
    while (each + 1 < bytes.size() && bytes[each + 1] <= budget) ++each;
    // Cannot wrap below zero: the total for the number chosen is within the budget, and that for
    // no names is 0. With no lists at all, there is no total to take off.
    std::size_t left = budget - (bytes.empty() ? 0 : bytes[each]);
    std::vector<std::size_t> shown;
    shown.reserve(lists.size());
    for (const ReportNames* list : lists) {
        std::size_t count = std::min(each, list->first.size());
        // Just the lists that were held back get a chance at one more name. If it is too large for
        // what is left, the bytes stay for the lists after it, so the order of the lists matters.
        if (count == each && count < list->first.size()) {
            const std::size_t size = ListedSize(list->first[count]);
            if (size <= left) {
                left -= size;
                ++count;
            }
        }
        shown.push_back(count);
    }
    return shown;
}

// The shares are settled before any section is written, since the lists of the matrix and of the
// archives draw on one budget. Refused and left-out matches are outside it, as their tables do not
// go through AppendNames.
std::string HtmlReport(const GameReport& report) {
    const std::vector<const ReportNames*> lists = ListsOf(report);
    const std::vector<std::size_t> counts = NamesShown(lists, kPageNameBytes);
    Shown shown;
    // Lists and counts belong together by position, so NamesShown has to return one count for each
    // list, in the same order.
    for (std::size_t k = 0; k < lists.size(); ++k) shown.emplace(lists[k], counts[k]);
    std::string page = kHead;
    AppendGlance(page, report);
    AppendArchives(page, report);
    AppendMatrix(page, report, shown);
    AppendEachArchive(page, report, shown);
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace zelvor
