/*
 * Collects rows of ready-made text cells and renders them below an optional caption and a header
 * as one Markdown table, which can also be written to a file. Cells are neither escaped nor
 * counted against the header, so the caller has to supply one for each column. Formatted builds
 * text such as those cells from printf formats.
 */
#include "bench/markdown_table.h"

#include <cstdarg>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace zelvor {

namespace {

void AppendRow(std::string& text, const std::vector<std::string>& cells) {
    text += '|';
    for (const std::string& cell : cells) text += ' ' + cell + " |";
    text += '\n';
}

}  // namespace

MarkdownTable::MarkdownTable(std::string caption, std::vector<std::string> header)
    : caption_(std::move(caption)), header_(std::move(header)) {}

void MarkdownTable::AddRow(std::vector<std::string> cells) {
    rows_.push_back(std::move(cells));
}

std::string MarkdownTable::Text() const {
    std::string text;
    if (!caption_.empty()) text += caption_ + "\n\n";
    AppendRow(text, header_);
    text += '|';
    for (std::size_t i = 0; i < header_.size(); ++i) text += "---|";
    text += '\n';
    for (const auto& row : rows_) AppendRow(text, row);
    return text;
}

void MarkdownTable::Write(const std::filesystem::path& directory, const std::string& name) const {
    const std::filesystem::path path = directory / (name + ".md");
    std::ofstream out(path, std::ios::binary);
    out << Text();
    // Closing flushes the buffer, so a failure of the last write shows in the state tested next.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

std::string Formatted(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    // The first vsnprintf, which only measures, uses up its list; the second one needs a copy.
    va_list again;
    va_copy(again, arguments);
    const int size = std::vsnprintf(nullptr, 0, format, arguments);
    va_end(arguments);
    std::string text(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);
    return text;
}

}  // namespace zelvor
