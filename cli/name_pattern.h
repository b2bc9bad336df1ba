// The name patterns of `list --name`: the glob patterns of the shell, as
// fnmatch(3) reads them without flags, matched byte for byte against a name
// as its archive holds it. `*` matches any bytes, / included; `?` any one
// byte; `[...]` one byte of a set (`a-z` a range, `!` or `^` first: any byte
// not in it, `]` first: itself); `\` makes the byte after it stand for
// itself. A `[` without its `]` stands for itself.
#pragma once

#include <string_view>

namespace zelvor {

bool MatchesPattern(std::string_view pattern, std::string_view name);

}  // namespace zelvor
