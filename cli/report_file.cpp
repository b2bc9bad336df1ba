/*
 * Keeps a report page off the files that a run of the folder depends on, and writes the page. The
 * check takes the path as typed, compares it by name and then by file identity, and answers with a
 * message or an empty string. The write takes the converted path and does not repeat the check, so
 * a caller has to make it beforehand.
 */
#include "cli/report_file.h"

#include <cstring>
#include <filesystem>
#include <system_error>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "run/regeneration.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

// The temporary files of the fat are named after it (formats/replacement_file.cpp).
constexpr char kFatTemporaryStart[] = "fifa.fat.new-";

std::string Lower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

// Whether `name` is a file a run of its folder reads or writes, by its name alone.
bool NamedAsRunFile(const std::string& name) {
    const std::string lower = Lower(name);
    // "DATA.BIG" lowers to "data.big" and matches. Only the name is folded, so the constants must
    // be in lower case themselves.
    return lower.ends_with(".big") || lower == kFatPath || lower.starts_with(kFatTemporaryStart);
}

bool InCurrentFolder(const fs::path& path) {
    const fs::path folder = path.parent_path();
    // A bare "page.html" has no parent path, and equivalent would fail on an empty one and so put
    // the file elsewhere.
    if (folder.empty()) return true;
    std::error_code error;
    return fs::equivalent(folder, ".", error) && !error;
}

bool SameFile(const fs::path& a, const std::string& b) {
    std::error_code error;
    return fs::equivalent(a, fs::path(b), error) && !error;
}

}  // namespace

std::string ReportTargetRefusal(const std::string& path, const std::vector<std::string>& runFiles) {
    const std::string shown = "-o " + PrintableUtf8(path) + ": ";
    const std::string why = "a file that a run reads or writes; the page goes to another file";
    const std::optional<std::string> systemPath = FilePathOf(path);
    if (!systemPath) return {};  // told when the page is written
    const fs::path target(*systemPath);
    const std::u8string file = target.filename().u8string();
    // The name alone decides here, so a "new.big" that does not exist yet is refused too.
    if (InCurrentFolder(target) && NamedAsRunFile(std::string(file.begin(), file.end()))) {
        return shown + why;
    }
    std::error_code error;
    if (!fs::exists(target, error)) return {};
    if (SameFile(target, kFatPath)) return shown + why;
    for (const std::string& name : runFiles) {
        const std::optional<std::string> runFile = FilePathOf(name);
        if (runFile && SameFile(target, *runFile)) return shown + why;
    }
    return {};
}

void WriteReportFile(FileSystem& files, const std::string& path, const std::string& shown,
                     const std::string& page) {
    const std::unique_ptr<OutputFile> file = files.ReplaceFile(path.c_str());
    // An open that failed without a text of its own is explained from the error number.
    if (!file->isOpen() && file->error().empty()) {
        const int error = file->errorNumber();
        throw CommandFailure{
            "cannot write " + PrintableUtf8(shown) + ": " +
                (error != 0 ? std::strerror(error) : "not a file that can be written"),
            kExitOutputFailed};
    }
    // The tests stop at the first failure, so Commit is reached only after Write has taken the
    // whole page.
    if (!file->isOpen() || !file->Write(page.data(), page.size()) || !file->Commit()) {
        throw CommandFailure{WriteFailureText(PrintableUtf8(shown), *file), kExitOutputFailed};
    }
}

}  // namespace zelvor
