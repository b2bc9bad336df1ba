/*
 * Fills a folder with archives that clash or are refused, and runs zelvor-cli for the command
 * tests, with its output raw or parsed from JSON.
 */
#include "tests/cli/cli_folders.h"

#include <gtest/gtest.h>

#include <utility>

#include "tests/support/big_builder.h"

namespace zelvor {

void PutSeveral(const ScopedTempDir& dir) {
    dir.Put("a.big",
            BigBuilder().Add("aB.txt").Add("x.fsh", CompressedData(99)).Add("readme.md").Build());
    dir.Put("b.big", BigBuilder().Add("x.fsh").Add("b!.txt").Add("y.fsh").Build());
    dir.Put("c.big", BigBuilder().Add("x.fsh").Add("z.fsh").Build());
    dir.Put("d.big", ToBytes("BIGG and more"));
    dir.Put("a_name_far_too_long.big", BigBuilder().Add("w.fsh").Build());
}

CliResult Cli(Strings args) {
    return RunCli(std::move(args));
}

std::vector<Json> JsonOf(Strings args, int status) {
    args.insert(args.begin(), "--json");
    const CliResult result = Cli(args);
    // Expectations do not end the function, so the lines are parsed and returned even after a
    // wrong status.
    EXPECT_EQ(result.status, status) << Describe(result);
    EXPECT_EQ(result.err, "");
    return JsonLines(result.out);
}

}  // namespace zelvor
