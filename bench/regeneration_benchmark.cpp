// The benchmark of the regeneration run: the whole run (through a silent view)
// and the archive reader alone, each beside the reference that does only the
// unavoidable work (bench/reference_run.h), on the generated folders. After
// Google Benchmark's table it prints the ratios, the growth from one step of
// a curve to the next, the time per entry and the peak heap of one run, each
// against its target, in wall time and in processor time.
//
//   zelvor-bench [--folders=DIR] [--repetitions=N] [--statistic=median|min]
//                [--tables=TABLES] [Google Benchmark flags]
//   zelvor-bench --cold [--folders=DIR] [--repetitions=N] [--tables=TABLES]
//
// DIR (default: bench-folders) receives the generated folders; they are made
// on first use and reused afterwards. Each benchmark runs N times (default 5),
// all of them in random order; the summary takes the median or the minimum of
// the N.
//
// --cold times the first run after a boot instead: on the dense folders, with
// the page cache dropped before every repetition (which needs root; without it
// the mode says so and does nothing), the run beside the cold reference (the
// reference that names all probe reads of an archive to the kernel before it
// reads them) and beside reading every archive from end to end, in a random
// order in every repetition (default 3).
//
// With --tables, the results are also written as Markdown tables, one file
// each in the folder TABLES (folders.md, ratios.md, growth.md, peak.md; cold.md
// for --cold), which scripts/bench puts into docs/performance.md.
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <numeric>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_folder.h"
#include "bench/heap_counter.h"
#include "bench/markdown_table.h"
#include "bench/reference_run.h"
#include "bench/silent_view.h"
#include "formats/big_archive.h"
#include "run/directory_search.h"
#include "run/regeneration.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

constexpr double kRatioTarget = 1.30;
// A step has 4 times the entries, so a run whose time is strictly proportional to them grows
// x4.00; the target leaves a tenth on top.
constexpr double kGrowthTarget = 4.40;
constexpr double kMemoryTarget = 1.50;
constexpr double kColdRatioTarget = 1.15;
constexpr std::size_t kRecordSize = 20;

// The current directory for the lifetime of the object.
class InFolder {
  public:
    // The run and the reference find "*.big" and "fifa.fat" by relative names, so this object has
    // to live as long as they work. The current directory belongs to the whole process: objects of
    // this class may be nested but not overlap otherwise.
    explicit InFolder(const fs::path& folder) : previous_(fs::current_path()) {
        fs::current_path(folder);
    }
    ~InFolder() { fs::current_path(previous_); }
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;

  private:
    fs::path previous_;
};

std::vector<std::string> ArchiveNames() {
    std::vector<std::string> names;
    DirectorySearch search;
    // The name is taken after Next, whose result only says whether to go round again, so the last
    // archive is in the list too.
    for (bool more = search.Start("*.big"); more;) {
        more = search.Next();
        names.push_back(search.CurrentName());
    }
    return names;
}

std::vector<unsigned char> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void BenchRun(benchmark::State& state, const fs::path& folder, std::int64_t entries) {
    InFolder in(folder);
    for (auto _ : state) {
        // A new view for each iteration, so that the message count tested below is that of this
        // run alone.
        SilentView view;
        const RunOutcome outcome = RunRegeneration(view);
        if (outcome != RunOutcome::FatWritten || view.messages() != 1) {
            state.SkipWithError("the run did not end with the completion message alone");
            break;
        }
    }
    // Lets Google Benchmark report entries per second: iterations times the entries of the folder.
    state.SetItemsProcessed(state.iterations() * entries);
}

void ReferenceWith(DuplicateTest test, benchmark::State& state, const fs::path& folder,
                   std::int64_t entries) {
    InFolder in(folder);
    for (auto _ : state) {
        // The folders hold no two entries with the same keys, so the number of records must equal
        // the number of entries with the duplicate test as well as without it.
        if (RunReferenceRegeneration(test) != static_cast<std::size_t>(entries)) {
            state.SkipWithError("the reference wrote the wrong number of records");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

void BenchReference(benchmark::State& state, const fs::path& folder, std::int64_t entries) {
    ReferenceWith(DuplicateTest::On, state, folder, entries);
}

void BenchFloor(benchmark::State& state, const fs::path& folder, std::int64_t entries) {
    ReferenceWith(DuplicateTest::Off, state, folder, entries);
}

void BenchReader(benchmark::State& state, const fs::path& folder, std::int64_t entries) {
    InFolder in(folder);
    // Collected before the timed loop, so the search through the folder is not part of the
    // reader's time.
    const std::vector<std::string> names = ArchiveNames();
    for (auto _ : state) {
        for (const std::string& name : names) {
            // The archive is destroyed at the end of each turn, so the time covers releasing its
            // directory as well as reading it.
            BigArchive archive(name.c_str());
            benchmark::DoNotOptimize(&archive.entries);
        }
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

void BenchReaderReference(benchmark::State& state, const fs::path& folder, std::int64_t entries) {
    InFolder in(folder);
    const std::vector<std::string> names = ArchiveNames();
    // Kept across archives and iterations, so after the first few reads its vectors have the
    // capacity they need and the reference seldom allocates.
    ReferenceDirectory directory;
    for (auto _ : state) {
        for (const std::string& name : names) {
            ReadReferenceDirectory(name.c_str(), directory);
            benchmark::DoNotOptimize(directory.entries.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * entries);
}

enum class Clock { Wall, Processor };

// Keeps one statistic (the median, or the minimum) of every benchmark's wall
// and processor times, while the console shows everything as usual.
class SummaryReporter : public benchmark::ConsoleReporter {
  public:
    explicit SummaryReporter(std::string statistic) : statistic_(std::move(statistic)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        // The base class prints the results; without this call the console would stay empty.
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // One repetition has no statistics: its own time stands for them.
            const bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (single || (run.run_type == Run::RT_Aggregate && run.aggregate_name == statistic_)) {
                // The key is the registered name, such as "run/install", without the suffixes that
                // options like the minimum time add to the printed name. The adjusted times are
                // per iteration in the benchmark's own unit, which main sets to milliseconds.
                wall_[run.run_name.function_name] = run.GetAdjustedRealTime();
                processor_[run.run_name.function_name] = run.GetAdjustedCPUTime();
            }
        }
    }
    // Milliseconds.
    std::optional<double> Time(Clock clock, const std::string& name) const {
        const auto& times = clock == Clock::Wall ? wall_ : processor_;
        auto found = times.find(name);
        // A benchmark that did not run, for instance because of a filter on the command line, has
        // no time; the tables leave out what depends on it.
        if (found == times.end()) return std::nullopt;
        return found->second;
    }

  private:
    std::string statistic_;
    std::map<std::string, double> wall_;
    std::map<std::string, double> processor_;
};

double Minimum(const std::vector<double>& values) {
    // Dereferences the result at once, so there must be at least one value. main also registers
    // this function as the statistic "min", which is where --statistic=min gets its numbers from.
    return *std::min_element(values.begin(), values.end());
}

const char* Verdict(bool met) {
    // The verdict is only text in the output: a missed target does not change the exit status.
    return met ? "ok" : "MISSED";
}

struct MemoryResult {
    std::size_t peak = 0;  // bytes on the heap at the worst moment of one run
    std::size_t need = 0;  // the records and the largest directory
};

// One run with the heap counted; also checks that the run and the reference
// write the same bytes.
MemoryResult MeasureOneRun(const FolderShape& shape, const fs::path& folder, bool& identical) {
    InFolder in(folder);
    // Made before the heap is looked at, so that what the view itself holds is not charged to the
    // run.
    SilentView view;
    heap_counter::ResetPeak();
    // ResetPeak has just set the peak to the bytes held now. Taking the same amount off afterwards
    // leaves what the run added at its worst moment, without what the program held already.
    const std::size_t before = heap_counter::Live();
    RunRegeneration(view);
    MemoryResult result;
    result.peak = heap_counter::Peak() - before;
    // Has to be in memory before the next line, because the reference replaces the same file.
    const std::vector<unsigned char> written = ReadBytes("fifa.fat");
    RunReferenceRegeneration(DuplicateTest::On);
    identical = written == ReadBytes("fifa.fat") && view.messages() == 1;
    // Of the table, 1612 bytes are not records: the 1608 before them and the 4 that close it. With
    // 1,980,000 records the file has 39,601,612 bytes.
    const std::size_t records = (written.size() - 1612) / kRecordSize;
    // The need counts one directory, not the sum of all, so a run that kept the directories of all
    // archives would go far beyond it. All archives of a shape have the same number of entries, so
    // any of them is the largest. For 40 archives of 5,000 entries the records take 200,000 x 20 =
    // 4,000,000 bytes.
    result.need = records * kRecordSize +
                  sizeof(BigEntry) * static_cast<std::size_t>(shape.entriesPerArchive);
    return result;
}

// The ratios and the growth curves, measured on one clock.
void PrintRatios(const SummaryReporter& reporter, Clock clock,
                 const std::vector<FolderShape>& shapes) {
    const char* clockName = clock == Clock::Wall ? "wall time" : "processor time";
    std::printf(
        "\nRatios in %s (target: run <= %.2fx the reference on install and capacity;\n"
        "the floor is the reference without its duplicate test)\n",
        clockName, kRatioTarget);
    std::printf("  %-14s %8s %9s %9s %6s %9s %6s   %9s %9s %6s\n", "folder", "entries", "run ms",
                "ref ms", "ratio", "floor ms", "ratio", "reader ms", "ref ms", "ratio");
    // Puts together the name under which main registered the benchmark.
    auto time = [&](const std::string& kind, const std::string& shape) {
        return reporter.Time(clock, kind + "/" + shape);
    };
    for (const FolderShape& shape : shapes) {
        auto run = time("run", shape.name);
        auto reference = time("reference", shape.name);
        auto floor = time("floor", shape.name);
        auto reader = time("reader", shape.name);
        auto readerReference = time("reader-reference", shape.name);
        // Without these three the row has no meaning. The two reader times may be missing by
        // themselves and are then shown as dashes.
        if (!run || !reference || !floor) continue;
        const double ratio = *run / *reference;
        std::printf("  %-14s %8lld %9.1f %9.1f %6.2f %9.1f %6.2f", shape.name.c_str(),
                    static_cast<long long>(shape.TotalEntries()), *run, *reference, ratio, *floor,
                    *run / *floor);
        if (reader && readerReference) {
            std::printf("   %9.1f %9.1f %6.2f", *reader, *readerReference,
                        *reader / *readerReference);
        } else {
            std::printf("   %9s %9s %6s", "-", "-", "-");
        }
        // The target is set for the install and capacity folders; the steps
        // between them are there for the growth curves.
        const bool target = shape.name == InstallShape().name || shape.name == CapacityShape().name;
        std::printf("   %s\n", target ? Verdict(ratio <= kRatioTarget) : "(step)");
    }

    std::printf("Growth in %s (each step has 4x the entries; target: at most %.2fx the time)\n",
                clockName, kGrowthTarget);
    // These names have to match those of the shapes: a pair for which a time is not found is
    // passed over without a message.
    const std::pair<const char*, const char*> steps[] = {
        {"install-10", "install"},
        {"capacity-1250", "capacity-5000"},
        {"capacity-5000", "capacity"},
    };
    for (const auto& [from, to] : steps) {
        auto runFrom = time("run", from);
        auto runTo = time("run", to);
        auto refFrom = time("reference", from);
        auto refTo = time("reference", to);
        auto floorFrom = time("floor", from);
        auto floorTo = time("floor", to);
        if (!runFrom || !runTo || !refFrom || !refTo || !floorFrom || !floorTo) continue;
        // From 100 ms to 420 ms is x4.20, which is within 4.40; 450 ms would be x4.50 and missed.
        const double growth = *runTo / *runFrom;
        std::printf("  %-14s -> %-14s run x%.2f   reference x%.2f   floor x%.2f   %s\n", from, to,
                    growth, *refTo / *refFrom, *floorTo / *floorFrom,
                    Verdict(growth <= kGrowthTarget));
    }
    std::printf("Time per entry in %s (ns)\n", clockName);
    std::printf("  %-14s %8s %9s %9s\n", "folder", "run", "reference", "floor");
    for (const FolderShape& shape : shapes) {
        auto run = time("run", shape.name);
        auto reference = time("reference", shape.name);
        auto floor = time("floor", shape.name);
        if (!run || !reference || !floor) continue;
        // The times are in milliseconds, of 10^6 ns each. With 200,000 entries the factor is 5, so
        // a run of 30 ms comes to 150 ns an entry.
        const double perEntry = 1e6 / static_cast<double>(shape.TotalEntries());
        std::printf("  %-14s %8.0f %9.0f %9.0f\n", shape.name.c_str(), *run * perEntry,
                    *reference * perEntry, *floor * perEntry);
    }
}

// A count with its thousands apart: 1,980,000.
std::string Count(std::int64_t value) {
    const std::string digits = std::to_string(value);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes before a digit when the digits from there to the end are a multiple of
        // three: for 1980000 at i = 1, with six left, and at i = 4, with three left.
        if (i > 0 && (digits.size() - i) % 3 == 0) text += ',';
        text += digits[i];
    }
    return text;
}

// Bytes in megabytes or gigabytes (of 10^6 and 10^9 bytes).
std::string Size(double bytes) {
    return bytes >= 1e9 ? Formatted("%.2f GB", bytes / 1e9) : Formatted("%.1f MB", bytes / 1e6);
}

// The apparent size and the disk space of a folder's archives.
std::pair<double, double> ArchiveBytes(const fs::path& folder) {
    double apparent = 0, disk = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        struct stat info {};
        // Only the archives count, so the "fifa.fat" that the runs leave in the folder does not
        // change the sizes.
        if (entry.path().extension() == ".big" && ::stat(entry.path().c_str(), &info) == 0) {
            apparent += static_cast<double>(info.st_size);
            // st_blocks counts units of 512 bytes whatever the block size of the file system.
            // Holes take no blocks, so for a sparse archive this is far less than st_size.
            disk += static_cast<double>(info.st_blocks) * 512;
        }
    }
    return {apparent, disk};
}

std::vector<std::string> FolderRow(const FolderShape& shape, const fs::path& folder) {
    const auto [apparent, disk] = ArchiveBytes(folder);
    const std::uint32_t spacing = shape.entrySpacing;
    // The cells stand in the order of FolderTable's header, eight in both; a column added there
    // needs its cell here. A spacing of 16384 is shown as "16 KiB" and one of 64 as "64 B".
    return {shape.name,
            std::to_string(shape.archives),
            Count(shape.entriesPerArchive),
            Count(shape.TotalEntries()),
            spacing % 1024 == 0 ? Formatted("%u KiB", spacing / 1024) : Formatted("%u B", spacing),
            shape.shuffledEvery == 2   ? "every second archive"
            : shape.shuffledEvery == 0 ? "none"
                                       : Formatted("every %dth archive", shape.shuffledEvery),
            Size(apparent),
            Size(disk)};
}

MarkdownTable FolderTable() {
    return MarkdownTable("", {"Folder", "Archives", "Entries each", "Entries", "Data spacing",
                              "Data shuffled", "Apparent size", "On disk"});
}

// The ratios and the time per entry in processor time, with the ratio to
// the reference in wall time beside them.
MarkdownTable RatioTable(const SummaryReporter& reporter, const std::vector<FolderShape>& shapes,
                         const std::string& statistic, int repetitions) {
    MarkdownTable table(
        Formatted("Processor time of the benchmark thread, the %s of %d repetitions, page cache "
                  "warm (target: run / reference at most %.2f on install and capacity).",
                  statistic.c_str(), repetitions, kRatioTarget),
        {"Folder", "Entries", "Run", "Reference", "Run / reference", "Run / reference, wall",
         "Floor", "Run / floor", "Reader / its reference", "Run, ns an entry",
         "Reference, ns an entry", "Floor, ns an entry", "Target"});
    auto time = [&](Clock clock, const char* kind, const FolderShape& shape) {
        return reporter.Time(clock, std::string(kind) + "/" + shape.name);
    };
    for (const FolderShape& shape : shapes) {
        auto run = time(Clock::Processor, "run", shape);
        auto reference = time(Clock::Processor, "reference", shape);
        auto floor = time(Clock::Processor, "floor", shape);
        auto wallRun = time(Clock::Wall, "run", shape);
        auto wallReference = time(Clock::Wall, "reference", shape);
        auto reader = time(Clock::Processor, "reader", shape);
        auto readerReference = time(Clock::Processor, "reader-reference", shape);
        // The wall times are required too, for the column beside the processor ratio; only the
        // reader's cell can do without its times.
        if (!run || !reference || !floor || !wallRun || !wallReference) continue;
        const double perEntry = 1e6 / static_cast<double>(shape.TotalEntries());
        // Only these two rows get a verdict, and it is taken from the processor time, although the
        // wall ratio is shown as well.
        const bool target = shape.name == InstallShape().name || shape.name == CapacityShape().name;
        table.AddRow(
            {shape.name, Count(shape.TotalEntries()), Formatted("%.1f ms", *run),
             Formatted("%.1f ms", *reference), Formatted("%.2f", *run / *reference),
             Formatted("%.2f", *wallRun / *wallReference), Formatted("%.1f ms", *floor),
             Formatted("%.2f", *run / *floor),
             reader && readerReference ? Formatted("%.2f", *reader / *readerReference) : "-",
             Formatted("%.0f", *run * perEntry), Formatted("%.0f", *reference * perEntry),
             Formatted("%.0f", *floor * perEntry),
             target ? Verdict(*run / *reference <= kRatioTarget) : "(step)"});
    }
    return table;
}

// The growth from one step of a curve to the next, in processor time.
MarkdownTable GrowthTable(const SummaryReporter& reporter) {
    MarkdownTable table(Formatted("Processor time; each step has 4x the entries (target: the run "
                                  "takes at most %.2fx the time).",
                                  kGrowthTarget),
                        {"Step", "Run", "Reference", "Floor", "Run, wall", "Target"});
    const std::pair<const char*, const char*> steps[] = {
        {"install-10", "install"},
        {"capacity-1250", "capacity-5000"},
        {"capacity-5000", "capacity"},
    };
    for (const auto& [from, to] : steps) {
        // The order of the two loops gives the places their meaning: 0 to 2 are run, reference and
        // floor in processor time, 3 to 5 the same in wall time. Of the last three only the run's
        // is shown.
        std::vector<double> growth;
        for (Clock clock : {Clock::Processor, Clock::Wall}) {
            for (const char* kind : {"run", "reference", "floor"}) {
                auto before = reporter.Time(clock, std::string(kind) + "/" + from);
                auto after = reporter.Time(clock, std::string(kind) + "/" + to);
                if (before && after) growth.push_back(*after / *before);
            }
        }
        // A missing time adds nothing to the list and would shift the values after it to wrong
        // places, so a step without all six is left out.
        if (growth.size() != 6) continue;
        table.AddRow({Formatted("%s -> %s", from, to), Formatted("x%.2f", growth[0]),
                      Formatted("x%.2f", growth[1]), Formatted("x%.2f", growth[2]),
                      Formatted("x%.2f", growth[3]), Verdict(growth[0] <= kGrowthTarget)});
    }
    return table;
}

// Whether this process may drop the page cache.
bool CanDropPageCache() {
    // Being root is not enough where /proc is mounted read-only, as it can be in a container,
    // hence the second test.
    return ::geteuid() == 0 && ::access("/proc/sys/vm/drop_caches", W_OK) == 0;
}

// Writes dirty pages back and drops the page cache, the dentries and the inodes.
bool DropPageCache() {
    ::sync();
    // The kernel drops only clean pages, so without the sync above, pages that were just written
    // would stay in memory.
    std::ofstream drop("/proc/sys/vm/drop_caches");
    drop << "3\n";
    // Sends the text to the kernel now, so that a refusal shows in the state returned. The caller
    // then stops instead of timing a warm cache.
    drop.flush();
    return static_cast<bool>(drop);
}

// What the block device under `folder` tells of itself.
std::string DeviceText(const fs::path& folder) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return "?";
    // The kernel lists each block device under its major and minor number, for example 8:1, as a
    // link to the device's own directory.
    const fs::path device = "/sys/dev/block/" + std::to_string(major(info.st_dev)) + ":" +
                            std::to_string(minor(info.st_dev));
    std::error_code error;
    fs::path queue = device / "queue";
    // The queue belongs to the whole disk, and the directory of a partition lies inside the
    // disk's. The ".." is resolved after the link has been followed, so it leads to the disk and
    // not to /sys/dev/block.
    if (!fs::exists(queue, error)) queue = device / ".." / "queue";  // a partition
    std::string text = fs::canonical(device, error).filename().string() + ":";
    for (const char* name : {"rotational", "nr_requests", "scheduler", "read_ahead_kb"}) {
        std::ifstream in(queue / name);
        std::string value;
        std::getline(in, value);
        // For an empty or blank value find_last_not_of returns npos, and npos + 1 is 0: everything
        // is erased and a "?" is shown.
        value.erase(value.find_last_not_of(' ') + 1);
        text += Formatted(" %s %s;", name, value.empty() ? "?" : value.c_str());
    }
    text.pop_back();
    return text;
}

// Takes a copy because it sorts: the caller's lists have to stay in the order of the repetitions,
// which the pairing in RunCold relies on. An even count gives the mean of the middle two, so 1, 2,
// 4, 9 gives 3. The list must not be empty.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The cold mode: see the top of this file.
int RunCold(const fs::path& root, int repetitions, const std::optional<fs::path>& tables) {
    if (!CanDropPageCache()) {
        std::printf(
            "zelvor-bench: the cold mode drops the page cache before every repetition, which "
            "needs root (writing /proc/sys/vm/drop_caches); skipped.\n");
        // Skipping the mode counts as success, and no table is written.
        return 0;
    }
    bool allIdentical = true;
    MarkdownTable folderTable = FolderTable();
    std::string devices;
    MarkdownTable coldTable(
        Formatted("The page cache dropped before each of %d repetitions (target: run / cold "
                  "reference at most %.2f); medians, the run's fastest to slowest in brackets.",
                  repetitions, kColdRatioTarget),
        {"Folder", "Run", "Cold reference", "Whole archives", "Run / cold reference",
         "the same, by repetition", "Run / whole archives", "Whole archives read",
         "Cold reference's probes", "Same fifa.fat as the reference", "Target"});
    for (const FolderShape& shape : ColdShapes()) {
        std::printf("Folder %s: %s\n", shape.name.c_str(), shape.description.c_str());
        std::fflush(stdout);
        const fs::path folder = EnsureFolder(root, shape);
        folderTable.AddRow(FolderRow(shape, folder));
        const std::string device = DeviceText(folder);
        std::printf("Device %s\n", device.c_str());
        devices += (devices.empty() ? "" : "; ") + shape.name + " on " + device;
        // Until the end of this turn of the loop, relative names mean this folder. root and tables
        // still hold, since main made them absolute.
        InFolder in(folder);
        const auto entries = static_cast<std::size_t>(shape.TotalEntries());
        std::int64_t bytes = 0;
        struct Kind {
            const char* name;
            std::function<bool()> work;
            std::vector<double> seconds;
        };
        // The places are fixed: the code below takes 0 for the run, 1 for the cold reference and 2
        // for the whole archives. Each work returns false when its result is not the expected one,
        // which ends the cold mode with status 1.
        std::vector<Kind> kinds = {
            {"run",
             [] {
                 SilentView view;
                 return RunRegeneration(view) == RunOutcome::FatWritten && view.messages() == 1;
             },
             {}},
            {"cold-reference",
             [&] {
                 return RunReferenceRegeneration(DuplicateTest::On, ProbeFetch::AllNamedFirst) ==
                        entries;
             },
             {}},
            {"whole-archives",
             [&] {
                 // Kept outside the lambda because the megabytes per second are worked out from it
                 // after the repetitions.
                 bytes = ReadArchivesWhole();
                 return bytes > 0;
             },
             {}},
        };
        // A fixed seed, set anew for each folder, so the random orders are the same for every
        // folder and every call of the program.
        std::mt19937 random(2024);
        std::vector<std::size_t> order(kinds.size());
        std::iota(order.begin(), order.end(), 0);
        for (int repetition = 1; repetition <= repetitions; ++repetition) {
            // Only the indices are shuffled, so each kind still runs exactly once in a repetition
            // and kinds keeps its places.
            std::shuffle(order.begin(), order.end(), random);
            std::printf("  repetition %d:", repetition);
            for (std::size_t k : order) {
                // Before each kind and not once a repetition: the second would otherwise find in
                // memory what the first has read. It comes before the clock starts, so the time of
                // the dropping is not counted.
                if (!DropPageCache()) {
                    std::fprintf(stderr, "zelvor-bench: cannot drop the page cache\n");
                    return 1;
                }
                const auto start = std::chrono::steady_clock::now();
                const bool ok = kinds[k].work();
                const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
                if (!ok) {
                    std::fprintf(stderr, "zelvor-bench: %s went wrong\n", kinds[k].name);
                    return 1;
                }
                // One time for each kind and repetition, so the same index in two lists means the
                // same repetition.
                kinds[k].seconds.push_back(took.count());
                std::printf("  %s %.2f s", kinds[k].name, took.count());
                std::fflush(stdout);
            }
            std::printf("\n");
        }
        std::printf("  %-16s %9s %9s %9s\n", "", "median s", "min s", "max s");
        for (const Kind& kind : kinds) {
            std::printf("  %-16s %9.2f %9.2f %9.2f\n", kind.name, Median(kind.seconds),
                        Minimum(kind.seconds),
                        *std::max_element(kind.seconds.begin(), kind.seconds.end()));
        }
        // Each repetition's run against its own cold reference, side by side.
        std::vector<double> paired;
        std::string pairedText;
        std::printf("  run / cold reference by repetition:");
        for (std::size_t r = 0; r < kinds[0].seconds.size(); ++r) {
            // Runs of 10 s and 12 s beside references of 8 s and 10 s give 1.25 and 1.20. The two
            // ran close together, so a slow phase of the machine tends to touch both.
            paired.push_back(kinds[0].seconds[r] / kinds[1].seconds[r]);
            std::printf(" %.2f", paired.back());
            pairedText += Formatted("%s%.2f", pairedText.empty() ? "" : ", ", paired.back());
        }
        std::printf(" (median %.2f)\n", Median(paired));
        // The verdict is taken from the ratio of these medians, which can differ from the median
        // of the paired ratios printed just before.
        const double run = Median(kinds[0].seconds);
        const double reference = Median(kinds[1].seconds);
        const double whole = Median(kinds[2].seconds);
        std::printf(
            "  run / cold reference %.2f (target <= %.2f) %s; run / whole archives %.2f; whole "
            "archives %.0f MB/s; cold reference %.0f probes/s\n",
            run / reference, kColdRatioTarget, Verdict(run / reference <= kColdRatioTarget),
            run / whole, static_cast<double>(bytes) / whole / 1e6,
            static_cast<double>(entries) / reference);

        // The run and the cold reference write the same table.
        SilentView view;
        // An extra run outside the timing, with the page cache as it is. Its table is read into
        // memory before the reference replaces the file.
        RunRegeneration(view);
        const std::vector<unsigned char> written = ReadBytes("fifa.fat");
        RunReferenceRegeneration(DuplicateTest::On, ProbeFetch::AllNamedFirst);
        const bool identical = written == ReadBytes("fifa.fat");
        std::printf("  same fifa.fat as the reference: %s\n", identical ? "yes" : "NO");
        // One differing folder is enough for exit status 1, but the other folders are still
        // measured.
        allIdentical = allIdentical && identical;
        coldTable.AddRow(
            {shape.name,
             Formatted("%.2f s (%.2f to %.2f)", run, Minimum(kinds[0].seconds),
                       *std::max_element(kinds[0].seconds.begin(), kinds[0].seconds.end())),
             Formatted("%.2f s", reference), Formatted("%.2f s", whole),
             Formatted("%.2f", run / reference), pairedText, Formatted("%.2f", run / whole),
             Formatted("%.0f MB/s", static_cast<double>(bytes) / whole / 1e6),
             Count(static_cast<std::int64_t>(static_cast<double>(entries) / reference)) +
                 " a second",
             identical ? "yes" : "NO", Verdict(run / reference <= kColdRatioTarget)});
    }
    // Reached only when every folder went through: the failures above return earlier and leave an
    // existing cold.md as it was.
    if (tables) {
        fs::create_directories(*tables);
        std::string text =
            folderTable.Text() + "\nThe device: " + devices + ".\n\n" + coldTable.Text();
        std::ofstream(*tables / "cold.md", std::ios::binary) << text;
    }
    return allIdentical ? 0 : 1;
}

// Takes the first argument of the form flag=value out of argv and returns its value, or the
// fallback when there is none. The flags of this program have to be removed this way before Google
// Benchmark sees the rest, because it would report them as unrecognized. A flag without "=" is not
// taken.
std::string TakeFlag(int& argc, char** argv, std::string_view flag, std::string fallback) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg(argv[i]);
        if (arg.substr(0, flag.size()) == flag && arg.size() > flag.size() &&
            arg[flag.size()] == '=') {
            std::string value(arg.substr(flag.size() + 1));
            // Moves the later arguments down by one. The last pointer stays behind beyond the new
            // argc, so the code after this goes by argc and not by a closing null pointer.
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            return value;
        }
    }
    return fallback;
}

}  // namespace

}  // namespace zelvor

using namespace zelvor;

int main(int argc, char** argv) {
    // Made absolute at once, because the benchmarks change the current directory while they run.
    const fs::path root = fs::absolute(TakeFlag(argc, argv, "--folders", "bench-folders"));
    bool cold = false;
    // Looked for before the repetitions are read, since their default depends on it.
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--cold") {
            cold = true;
            std::copy(argv + i + 1, argv + argc, argv + i);
            --argc;
            break;
        }
    }
    const int repetitions = std::stoi(TakeFlag(argc, argv, "--repetitions", cold ? "3" : "5"));
    const std::string tablesFlag = TakeFlag(argc, argv, "--tables", "");
    const std::optional<fs::path> tables =
        tablesFlag.empty() ? std::nullopt : std::optional<fs::path>(fs::absolute(tablesFlag));
    if (cold) {
        // The flags that the cold mode knows have been taken out by now, so whatever is left is
        // refused. That includes --statistic, which is taken only further down.
        if (argc > 1) {
            std::fprintf(stderr,
                         "zelvor-bench: --cold takes only --folders, --repetitions and --tables\n");
            return 64;
        }
        return RunCold(root, repetitions, tables);
    }
    const std::string statistic = TakeFlag(argc, argv, "--statistic", "median");
    if (statistic != "median" && statistic != "min") {
        std::fprintf(stderr, "zelvor-bench: --statistic is median or min\n");
        return 64;
    }
    // The repetitions of all benchmarks run in random order, so that a machine
    // that slows down or speeds up meanwhile affects the run and its references
    // alike. Flags given on the command line come after these and win.
    std::vector<char*> arguments(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    // Goes right behind the program's name, which has to stay first.
    arguments.insert(arguments.begin() + 1, interleave);
    int count = static_cast<int>(arguments.size());
    // Takes out the flags that the library knows and lowers count to match; what remains beside
    // the program's name is reported as an error by the next line.
    benchmark::Initialize(&count, arguments.data());
    if (benchmark::ReportUnrecognizedArguments(count, arguments.data())) return 64;

    const std::vector<FolderShape> shapes = AllShapes();
    std::map<std::string, fs::path> folders;
    std::printf("Folders under %s:\n", root.c_str());
    MarkdownTable folderTable = FolderTable();
    for (const FolderShape& shape : shapes) {
        std::fflush(stdout);
        // All folders are made before any benchmark is registered, so no measurement includes the
        // making of one.
        folders[shape.name] = EnsureFolder(root, shape);
        std::printf("  %-14s %s\n", shape.name.c_str(), shape.description.c_str());
        folderTable.AddRow(FolderRow(shape, folders[shape.name]));
    }
    std::fflush(stdout);

    using Function = void (*)(benchmark::State&, const fs::path&, std::int64_t);
    // PrintRatios, RatioTable and GrowthTable look the times up by these names: a kind renamed
    // here alone would vanish from the summary.
    const std::pair<const char*, Function> kinds[] = {
        {"run", BenchRun},
        {"reference", BenchReference},
        {"floor", BenchFloor},
        {"reader", BenchReader},
        {"reader-reference", BenchReaderReference},
    };
    for (const FolderShape& shape : shapes) {
        for (const auto& [kind, function] : kinds) {
            // The minimum time is counted on the wall clock because of UseRealTime. The warm-up
            // before it brings the archives into the page cache. "min" is added as a statistic
            // beside the library's own median, so that the reporter finds either by name.
            benchmark::RegisterBenchmark((std::string(kind) + "/" + shape.name).c_str(), function,
                                         folders[shape.name], shape.TotalEntries())
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->MinWarmUpTime(0.2)
                ->MinTime(0.5)
                ->Repetitions(repetitions)
                ->ComputeStatistics("min", Minimum)
                ->ReportAggregatesOnly(true);
        }
    }
    SummaryReporter reporter(statistic);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nSummary: the %s of %d repetitions of every benchmark, page cache warm.\n",
                statistic.c_str(), repetitions);
    for (Clock clock : {Clock::Wall, Clock::Processor}) {
        PrintRatios(reporter, clock, shapes);
    }

    std::printf(
        "\nPeak heap of one run (target: at most %.2fx the need, which is 20 bytes a record\n"
        "plus %zu bytes an entry of the largest archive's directory)\n",
        kMemoryTarget, sizeof(BigEntry));
    std::printf("  %-14s %12s %12s %7s   %s\n", "folder", "peak KiB", "need KiB", "ratio",
                "same fifa.fat as the reference");
    MarkdownTable peakTable(
        Formatted("The heap of one run at its peak (target: at most %.2fx the need).",
                  kMemoryTarget),
        {"Folder", "Peak",
         Formatted("Need (20 B a record + %zu B an entry of the largest archive)",
                   sizeof(BigEntry)),
         "Ratio", "Same fifa.fat as the reference", "Target"});
    bool allIdentical = true;
    for (const FolderShape& shape : shapes) {
        // Uses the wall time of the run only as a sign that this folder was among the benchmarks
        // chosen.
        if (!reporter.Time(Clock::Wall, "run/" + shape.name)) continue;  // filtered out
        bool identical = false;
        const MemoryResult memory = MeasureOneRun(shape, folders[shape.name], identical);
        allIdentical = allIdentical && identical;
        const double ratio = static_cast<double>(memory.peak) / static_cast<double>(memory.need);
        std::printf("  %-14s %12zu %12zu %7.2f   %-5s %s\n", shape.name.c_str(), memory.peak / 1024,
                    memory.need / 1024, ratio, identical ? "yes" : "NO",
                    Verdict(ratio <= kMemoryTarget));
        peakTable.AddRow(
            {shape.name, Formatted("%.1f MiB", static_cast<double>(memory.peak) / (1 << 20)),
             Formatted("%.1f MiB", static_cast<double>(memory.need) / (1 << 20)),
             Formatted("%.2f", ratio), identical ? "yes" : "NO", Verdict(ratio <= kMemoryTarget)});
    }
    if (tables) {
        fs::create_directories(*tables);
        folderTable.Write(*tables, "folders");
        // The tables are made from the times that the reporter has kept, so nothing is measured
        // again and they agree with the printed summary.
        RatioTable(reporter, shapes, statistic, repetitions).Write(*tables, "ratios");
        GrowthTable(reporter).Write(*tables, "growth");
        peakTable.Write(*tables, "peak");
    }
    // Status 1 means that for some folder measured the run and the reference wrote different
    // tables, or that the run did not show exactly one message.
    return allIdentical ? 0 : 1;
}
