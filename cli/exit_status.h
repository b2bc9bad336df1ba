// The exit statuses of zelvor-cli, for every command (README lists them).
#pragma once

constexpr int kExitOk = 0;           // a run wrote the fat; a command found what it looked for
constexpr int kExitNothingRead = 1;  // no archive could be read; a run writes nothing
constexpr int kExitWriteFailed = 2;  // the fat could not be written
constexpr int kExitOutOfMemory = 3;
constexpr int kExitStale = 5;      // check: fifa.fat is not what a run would write now
constexpr int kExitNotServed = 5;  // which: a name that no record of the fat serves
constexpr int kExitNoFat = 6;      // check, list, which: no fat, or none that can be read
constexpr int kExitUsage = 64;
