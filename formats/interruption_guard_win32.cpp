#include "formats/interruption_guard.h"

// Windows has no hang-up signal and no file-size limit. A console program
// stopped with Ctrl+C is ended by the system's default handler, which this
// guard does not replace: the watched file may then stay behind.
InterruptionGuard::InterruptionGuard() = default;

InterruptionGuard::~InterruptionGuard() = default;

void InterruptionGuard::Watch(const std::string&) {}

void InterruptionGuard::Unwatch() {}
