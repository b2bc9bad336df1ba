/*
 * Picks values out of a report page with regular expressions and plain searches, not an HTML
 * parser, and makes a folder of hostile names. The two numbers of a pair form the id of its matrix
 * cell and of the details element that the cell links to; the pair's names are then searched only
 * inside that element. Text comes back as the page holds it, entities and thousands commas
 * included, and a value that is not found gives an empty result instead of an error.
 */
#include "tests/cli/report_page.h"

#include <regex>

#include "tests/support/big_builder.h"

namespace zelvor {

namespace {

std::string PairId(int loser, int winner) {
    return "p" + std::to_string(loser) + "-" + std::to_string(winner);
}

// The <details> element with `id`, up to its end.
std::string DetailsWithId(const std::string& page, const std::string& id) {
    // The closing quote belongs to the search, so that p1-1 does not find p1-10. The id has to be
    // the element's first attribute.
    const std::size_t start = page.find("<details id=\"" + id + "\"");
    if (start == std::string::npos) return {};
    const std::size_t end = page.find("</details>", start);
    return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

}  // namespace

std::optional<std::string> MatrixCell(const std::string& page, int loser, int winner) {
    // The cell has to match whole, its link included: a cell c2-0 that links anywhere but to #p2-0
    // reads as missing.
    const std::regex cell("<td id=\"c" + std::to_string(loser) + "-" + std::to_string(winner) +
                          "\" class=\"s[1-8]\"><a href=\"#" + PairId(loser, winner) +
                          "\">([0-9,]+)</a></td>");
    std::smatch match;
    if (!std::regex_search(page, match, cell)) return std::nullopt;
    return match[1];
}

std::vector<std::string> PairNames(const std::string& page, int loser, int winner) {
    // Kept in a variable because the regex iterators and matches point into the string, which has
    // to outlive them.
    const std::string details = DetailsWithId(page, PairId(loser, winner));
    std::vector<std::string> names;
    static const std::regex item("<li class=\"name\">(.*?)</li>");
    for (std::sregex_iterator it(details.begin(), details.end(), item), end; it != end; ++it) {
        names.push_back((*it)[1]);
    }
    return names;
}

std::string PairMore(const std::string& page, int loser, int winner) {
    const std::string details = DetailsWithId(page, PairId(loser, winner));
    static const std::regex more("<p class=\"more\">(.*?)</p>");
    std::smatch match;
    return std::regex_search(details, match, more) ? std::string(match[1]) : std::string();
}

std::optional<ArchiveCounts> CountsOf(const std::string& page, int slot) {
    const std::string details = DetailsWithId(page, "d" + std::to_string(slot));
    // A dot matches no line break, so the three spans have to stand on one line, in this order.
    static const std::regex counts(
        "<span class=\"served\">([0-9,]+)</span>.*?<span class=\"lost\">([0-9,]+)</span>.*?"
        "<span class=\"unsupported\">([0-9,]+)</span>");
    std::smatch match;
    if (!std::regex_search(details, match, counts)) return std::nullopt;
    return ArchiveCounts{match[1], match[2], match[3]};
}

std::string FatStateOf(const std::string& page) {
    static const std::regex state(
        "<section id=\"fat\">\\s*<h2>fifa.fat</h2>\\s*<p class=\"state "
        "([a-z-]+)\">");
    std::smatch match;
    return std::regex_search(page, match, state) ? std::string(match[1]) : std::string();
}

Markup MarkupOf(const std::string& page) {
    Markup markup;
    // Closing tags and the doctype count as elements too: a paragraph with its closing tag gives
    // "p" twice.
    static const std::regex tag("<(/?)([A-Za-z!][^\\s>/]*)([^>]*)>");
    // A name, and its value in quotes or without.
    static const std::regex attribute("([^\\s=\"'/]+)(=(\"[^\"]*\"|'[^']*'|[^\\s\"']+))?");
    for (std::sregex_iterator it(page.begin(), page.end(), tag), end; it != end; ++it) {
        markup.elements.push_back((*it)[2]);
        const std::string attributes = (*it)[3];
        // The pattern takes a value along with its name, so the words inside a quoted value are
        // not counted as attributes.
        for (std::sregex_iterator at(attributes.begin(), attributes.end(), attribute), none;
             at != none; ++at) {
            markup.attributes.push_back((*at)[1]);
        }
    }
    return markup;
}

// Each entry has its counterpart at the same index in kHostileEntriesShown, so the two lists
// change together.
const std::vector<std::string> kHostileEntries = {
    "<script>alert(1)</script>.fsh",
    "<script>document.title='pwned'</script>.fsh",
    "\"onmouseover=alert(1) x=\".fsh",
    "<img src=x onerror=\"document.title='pwned';document.body.append('pwned')\">.fsh",
    "ctl\x1b[31m\x07\x7f.fsh",
    "c1\xc2\x9b\x9b.fsh",
    "bad\xff\xfe\xe2\x82.fsh",
    "\xe2\x80\xaegnp.fsh",  // a right-to-left override
};

const std::vector<std::string> kHostileEntriesShown = {
    "&lt;script&gt;alert(1)&lt;/script&gt;.fsh",
    "&lt;script&gt;document.title=&#39;pwned&#39;&lt;/script&gt;.fsh",
    "&quot;onmouseover=alert(1) x=&quot;.fsh",
    "&lt;img src=x "
    "onerror=&quot;document.title=&#39;pwned&#39;;document.body.append(&#39;pwned&#39;)"
    "&quot;&gt;.fsh",
    "ctl<span class=\"esc\">\\x1b</span>[31m<span class=\"esc\">\\x07</span><span "
    "class=\"esc\">\\x7f</span>.fsh",
    // Bytes outside UTF-8 as their Windows-1252 characters: ›, ÿþâ‚.
    "c1<span class=\"esc\">\\xc2\\x9b</span>\xe2\x80\xba.fsh",
    "bad\xc3\xbf\xc3\xbe\xc3\xa2\xe2\x80\x9a.fsh",
    "<span class=\"esc\">\\u202e</span>gnp.fsh",
};

void PutHostileFolder(const ScopedTempDir& dir) {
    BigBuilder first, second;
    // Both archives get the whole list, so each of these names is a clash between them; the second
    // alone gets three more, two of them with markup in the extension.
    for (const std::string& name : kHostileEntries) {
        first.Add(name);
        second.Add(name);
    }
    second.Add("<script>document.title='pwned'</script>.md");
    second.Add("x.<b onclick=alert(1)>");
    second.Add("y.<b>\"'");
    dir.Put("\x1b[2J.big", first.Build());
    dir.Put("<i>\"&'.big", second.Build());
    // These two share w.fsh, which makes a clash between archives whose own names are hostile.
    dir.Put("bad\xff.big", BigBuilder().Add("w.fsh").Build());
    dir.Put("<img src=x onerror=alert(1)>.big", BigBuilder().Add("w.fsh").Build());
}

}  // namespace zelvor
