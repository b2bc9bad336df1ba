/*
 * Words an errno as the reason in a failure's detail; 0 gets its own text, since strerror would
 * describe it as success.
 */
#include "formats/format_error.h"

#include <cerrno>
#include <cstring>

namespace zelvor {

FormatDetail SystemFailure(int error) {
    FormatDetail detail;
    detail.systemError = error;
    if (error == EISDIR) {
        detail.why = "a folder, not a file";
    } else if (error == 0) {
        detail.why = "not a regular file";
    } else {
        detail.why = std::strerror(error);
    }
    return detail;
}

}  // namespace zelvor
