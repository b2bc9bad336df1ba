#include "cli/html_report.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string_view>

#include "cli/html_text.h"

namespace zelvor {

namespace {

constexpr int kShades = 8;
// A folder with at most this many archives (or pairs) shows them opened.
constexpr std::size_t kOpenUpTo = 12;

constexpr char kHead[] = R"(<!DOCTYPE html>
<html lang="en">
<head>
<meta charset="utf-8">
<meta http-equiv="Content-Security-Policy" content="default-src 'none'; style-src 'unsafe-inline'">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Zelvor report</title>
<style>
body { font: 14px/1.4 system-ui, sans-serif; margin: 1.5em; color: #1b1f24; background: #fff; }
h1 { font-size: 1.5em; margin: 0 0 .3em; }
h2 { font-size: 1.2em; margin: 1.6em 0 .5em; border-bottom: 1px solid #d0d7de; }
h3 { font-size: 1em; margin: 1.2em 0 .4em; }
table { border-collapse: collapse; }
th, td { padding: .15em .6em; text-align: left; vertical-align: top; }
thead th { border-bottom: 1px solid #8c959f; }
td.num, th.num { text-align: right; font-variant-numeric: tabular-nums; }
tbody tr:nth-child(even) { background: #f6f8fa; }
.name { font-family: ui-monospace, monospace; overflow-wrap: anywhere; }
.esc { color: #a40e26; background: #ffebe9; border-radius: 2px; }
.slot { color: #57606a; }
.refused td, .left-out td { background: #fff8c5; }
nav a { margin-right: 1em; }
table.matrix td, table.matrix th { border: 1px solid #d0d7de; text-align: center; min-width: 2.2em; }
table.matrix th.row { text-align: left; white-space: nowrap; }
table.matrix td a { color: inherit; text-decoration: none; display: block; }
td.s0 { background: #fff; }
td.s1 { background: #fde0dd; } td.s2 { background: #fcc5c0; } td.s3 { background: #fa9fb5; }
td.s4 { background: #f768a1; } td.s5 { background: #dd3497; color: #fff; }
td.s6 { background: #ae017e; color: #fff; } td.s7 { background: #7a0177; color: #fff; }
td.s8 { background: #49006a; color: #fff; }
details { margin: .3em 0; }
summary { cursor: pointer; }
details > ol, details > ul { margin: .3em 0 .3em 1em; }
.more { color: #57606a; font-style: italic; }
.state { font-weight: bold; padding: .4em .6em; display: inline-block; border-radius: 4px; }
.state.up-to-date { background: #dafbe1; }
.state.stale, .state.nothing-read { background: #fff8c5; }
.state.missing, .state.damaged { background: #ffebe9; }
pre { background: #f6f8fa; padding: .6em; overflow-x: auto; }
</style>
</head>
<body>
)";

std::string Number(std::uint64_t value) {
    std::string digits = std::to_string(value), out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}

std::string Plural(std::uint64_t count, std::string_view one, std::string_view many) {
    return Number(count) + " " + std::string(count == 1 ? one : many);
}

std::string Id(std::string_view prefix, int a) {
    return std::string(prefix) + std::to_string(a);
}

std::string PairId(const ReportPair& pair) {
    // Built by appending: GCC 12 warns (-Wrestrict) at a short literal + a temporary string.
    return Id("p", pair.loser) + "-" + std::to_string(pair.winner);
}

std::string NameSpan(std::string_view name) {
    return "<span class=\"name\">" + HtmlText(name) + "</span>";
}

// The same for text that is UTF-8 wherever it can be.
std::string TextSpan(std::string_view text) {
    return "<span class=\"name\">" + HtmlTextOfUtf8(text) + "</span>";
}

// "slot 3 name", linked to the archive's row.
std::string ArchiveLink(const GameReport& report, int slot) {
    return "<a href=\"#" + Id("a", slot) + "\">slot " + std::to_string(slot) + "</a> " +
           NameSpan(report.archives[slot].name);
}

// How many names each pair lists: kPairNamesShown, or fewer for all pairs
// alike when the page would list more than kPageNamesShown.
std::size_t NamesPerPair(const std::vector<ReportPair>& pairs) {
    const auto listed = [&](std::size_t each) {
        std::size_t total = 0;
        for (const ReportPair& pair : pairs) total += std::min(each, pair.first.size());
        return total;
    };
    std::size_t low = 0, high = kPairNamesShown;
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (listed(middle) <= kPageNamesShown) {
            low = middle;
        } else {
            high = middle - 1;
        }
    }
    return low;
}

// A list of names and, when there were more, their count.
void AppendNames(std::string& page, const std::vector<std::string>& names, std::size_t shown,
                 std::uint64_t count) {
    shown = std::min(shown, names.size());
    if (shown > 0) {
        page += "<ol>";
        for (std::size_t k = 0; k < shown; ++k) {
            page += "<li class=\"name\">";
            AppendHtmlText(page, names[k]);
            page += "</li>";
        }
        page += "</ol>\n";
    }
    if (count > shown) {
        page += "<p class=\"more\">and " + Plural(count - shown, "more", "more") + "</p>\n";
    }
}

void AppendSummary(std::string& page, const GameReport& report) {
    std::uint64_t lost = 0, unsupported = 0;
    for (const ReportArchive& archive : report.archives) {
        lost += archive.lost;
        unsupported += archive.unsupported;
    }
    page += "<h1>Zelvor report</h1>\n<p>Folder: " + TextSpan(report.folder) + "</p>\n";
    page += "<p id=\"summary\">";
    if (report.writesFat) {
        page += "A run would write fifa.fat with " +
                Plural(report.archives.size(), "archive", "archives") + " and " +
                Plural(report.records, "record", "records") + ". ";
    } else {
        page += "No archive can be read: a run would write no fifa.fat. ";
    }
    page += Plural(lost, "entry loses its name", "entries lose their names") +
            " to an archive read before; " +
            Plural(report.refused.size(), "archive is", "archives are") + " refused, " +
            Number(report.leftOut.size()) + " left out; " +
            Plural(unsupported, "entry has", "entries have") + " no supported type.</p>\n";
    page +=
        "<nav><a href=\"#archives\">Archives</a><a href=\"#conflicts\">Conflicts</a>"
        "<a href=\"#each\">Each archive</a><a href=\"#fat\">fifa.fat</a></nav>\n";
}

void AppendArchives(std::string& page, const GameReport& report) {
    page += "<section id=\"archives\">\n<h2>Archives, in the order a run reads them</h2>\n";
    if (report.archives.empty()) {
        page += "<p>None.</p>\n";
    } else {
        page +=
            "<table class=\"archives\"><thead><tr><th class=\"num\">Slot</th><th>Name</th>"
            "<th class=\"num\">Entries</th><th class=\"num\">Size (bytes)</th></tr></thead>"
            "<tbody>\n";
        for (std::size_t slot = 0; slot < report.archives.size(); ++slot) {
            const ReportArchive& archive = report.archives[slot];
            page += "<tr id=\"" + Id("a", static_cast<int>(slot)) + "\"><td class=\"num\">" +
                    std::to_string(slot) + "</td><td>" + NameSpan(archive.name);
            const std::string inSlot = HtmlTextOfSlot(archive.slotName);
            if (inSlot != HtmlText(archive.name)) {
                page += " <span class=\"slot\">(in the fat as <span class=\"name\">" + inSlot +
                        "</span>)</span>";
            }
            page += "</td><td class=\"num\">" + Number(archive.entries) +
                    "</td><td class=\"num\">" + (archive.size ? Number(*archive.size) : "?") +
                    "</td></tr>\n";
        }
        page += "</tbody></table>\n";
    }
    if (!report.refused.empty()) {
        page +=
            "<h3>Refused</h3>\n<table class=\"refused\"><thead><tr><th>Name</th><th>Why</th></tr>"
            "</thead><tbody>\n";
        for (const ReportRefusal& refusal : report.refused) {
            // The run's warning, then what the reader found wrong and where.
            page +=
                "<tr><td>" + TextSpan(refusal.name) + "</td><td>" + HtmlTextOfUtf8(refusal.reason);
            if (!refusal.why.empty())
                page += "<br><span class=\"why\">" + HtmlText(refusal.why) + "</span>";
            page += "</td></tr>\n";
        }
        page += "</tbody></table>\n";
    }
    if (!report.leftOut.empty()) {
        page +=
            "<h3>Left out</h3>\n<table class=\"left-out\"><thead><tr><th>Name</th><th>Why</th>"
            "</tr></thead><tbody>\n";
        for (const std::string& name : report.leftOut) {
            page += "<tr><td>" + TextSpan(name) +
                    "</td><td>after the 99th archive: a fat has 99 slots</td></tr>\n";
        }
        page += "</tbody></table>\n";
    }
    page += "</section>\n";
}

void AppendMatrix(std::string& page, const GameReport& report) {
    page += "<section id=\"conflicts\">\n<h2>Conflicts</h2>\n";
    if (report.pairs.empty()) {
        page += "<p>No archive loses a name to another.</p>\n</section>\n";
        return;
    }
    std::set<int> involved;
    std::uint64_t most = 0;
    for (const ReportPair& pair : report.pairs) {
        involved.insert(pair.loser);
        involved.insert(pair.winner);
        most = std::max(most, pair.count);
    }
    page +=
        "<p>A row's archive loses the names in its cells to the column's archive, which a run "
        "reads first (the first archive read keeps a name). A number opens the names of that "
        "pair.</p>\n<table class=\"matrix\"><thead><tr><th>loses to &rarr;</th>";
    for (const int slot : involved) {
        page += "<th><a href=\"#" + Id("a", slot) + "\">" + std::to_string(slot) + "</a></th>";
    }
    page += "</tr></thead><tbody>\n";
    auto pair = report.pairs.begin();
    for (const int loser : involved) {
        page += "<tr><th class=\"row\">" + ArchiveLink(report, loser) + "</th>";
        for (const int winner : involved) {
            while (pair != report.pairs.end() &&
                   (pair->loser < loser || (pair->loser == loser && pair->winner < winner))) {
                ++pair;
            }
            if (pair == report.pairs.end() || pair->loser != loser || pair->winner != winner) {
                page += "<td class=\"s0\"></td>";
                continue;
            }
            // Shaded on a logarithmic scale: 1 is the lightest, the most the darkest.
            const double share = std::log1p(static_cast<double>(pair->count)) /
                                 std::log1p(static_cast<double>(most));
            const int shade = std::clamp(static_cast<int>(std::ceil(share * kShades)), 1, kShades);
            page += "<td id=\"c" + std::to_string(loser) + "-" + std::to_string(winner) +
                    "\" class=\"s" + std::to_string(shade) + "\"><a href=\"#" + PairId(*pair) +
                    "\">" + Number(pair->count) + "</a></td>";
        }
        page += "</tr>\n";
    }
    page += "</tbody></table>\n<h3>The names of each pair</h3>\n";
    const std::size_t shown = NamesPerPair(report.pairs);
    for (const ReportPair& each : report.pairs) {
        page += "<details id=\"" + PairId(each) + "\"" +
                (report.pairs.size() <= kOpenUpTo ? " open" : "") + "><summary>" +
                ArchiveLink(report, each.loser) + " loses " + Plural(each.count, "name", "names") +
                " to " + ArchiveLink(report, each.winner) + "</summary>\n";
        AppendNames(page, each.first, shown, each.count);
        page += "</details>\n";
    }
    page += "</section>\n";
}

void AppendEachArchive(std::string& page, const GameReport& report) {
    page += "<section id=\"each\">\n<h2>Each archive</h2>\n";
    if (report.archives.empty()) page += "<p>None.</p>\n";
    for (std::size_t slot = 0; slot < report.archives.size(); ++slot) {
        const ReportArchive& archive = report.archives[slot];
        const int s = static_cast<int>(slot);
        page += "<details id=\"" + Id("d", s) + "\"" +
                (report.archives.size() <= kOpenUpTo ? " open" : "") + "><summary>" +
                ArchiveLink(report, s) + ": serves <span class=\"served\">" +
                Number(archive.served) + "</span>, loses <span class=\"lost\">" +
                Number(archive.lost) + "</span>, <span class=\"unsupported\">" +
                Number(archive.unsupported) + "</span> without a supported type</summary>\n";
        std::string losses;
        for (const ReportPair& pair : report.pairs) {
            if (pair.loser != s) continue;
            losses += "<li>" + Plural(pair.count, "name", "names") + " to " +
                      ArchiveLink(report, pair.winner) + " (<a href=\"#" + PairId(pair) +
                      "\">the names</a>)</li>";
        }
        if (!losses.empty()) page += "<p>Loses:</p><ul>" + losses + "</ul>\n";
        if (archive.cutShort) {
            page += "<p>Cancel leaves out the rest after entry " +
                    std::to_string(archive.cutShort->first) + ": " +
                    Plural(archive.cutShort->second, "entry", "entries") + ".</p>\n";
        }
        if (!archive.byExtension.empty()) {
            std::vector<const std::pair<const std::string, ReportExtension>*> groups;
            for (const auto& group : archive.byExtension) groups.push_back(&group);
            std::stable_sort(groups.begin(), groups.end(), [](const auto* a, const auto* b) {
                return a->second.count > b->second.count;
            });
            page +=
                "<table class=\"unsupported\"><thead><tr><th>No supported type</th>"
                "<th class=\"num\">Entries</th><th>Names</th></tr></thead><tbody>\n";
            std::uint64_t hidden = 0;
            for (std::size_t k = 0; k < groups.size(); ++k) {
                const auto& [extension, group] = *groups[k];
                if (k >= kExtensionsShown) {
                    hidden += group.count;
                    continue;
                }
                page += "<tr><td>" +
                        (extension.empty()
                             ? std::string("(no extension)")
                             : "<span class=\"name\">." + HtmlText(extension) + "</span>") +
                        "</td><td class=\"num\">" + Number(group.count) + "</td><td>";
                AppendNames(page, group.first, kExtensionNamesShown, group.count);
                page += "</td></tr>\n";
            }
            page += "</tbody></table>\n";
            if (hidden > 0) {
                page += "<p class=\"more\">and " +
                        Plural(groups.size() - kExtensionsShown, "extension", "extensions") +
                        " more, with " + Plural(hidden, "entry", "entries") + "</p>\n";
            }
        }
        page += "</details>\n";
    }
    page += "</section>\n";
}

void AppendFat(std::string& page, const GameReport& report) {
    static const std::map<std::string, std::string> kWords = {
        {"up-to-date", "up to date"}, {"stale", "stale"},     {"nothing-read", "not written"},
        {"missing", "missing"},       {"damaged", "damaged"},
    };
    const auto word = kWords.find(report.fat.state);
    page += "<section id=\"fat\">\n<h2>fifa.fat</h2>\n<p class=\"state " + report.fat.state +
            "\">fifa.fat is " + (word != kWords.end() ? word->second : "unknown") + "</p>\n<pre>";
    for (const std::string& line : report.fat.lines) {
        AppendHtmlText(page, line);
        page += '\n';
    }
    page += "</pre>\n</section>\n";
}

}  // namespace

std::string HtmlReport(const GameReport& report) {
    std::string page = kHead;
    AppendSummary(page, report);
    AppendArchives(page, report);
    AppendMatrix(page, report);
    AppendEachArchive(page, report);
    AppendFat(page, report);
    page += "</body>\n</html>\n";
    return page;
}

}  // namespace zelvor
