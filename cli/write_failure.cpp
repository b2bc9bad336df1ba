/*
 * Words the advice shown when the fat cannot be written: a reason only where the message lacks it,
 * and a remedy chosen by the system's error number.
 */
#include "cli/write_failure.h"

#include <cerrno>

#include "run/regeneration.h"

namespace zelvor {

std::string WriteFailureReason(const std::string& message, const FormatDetail& detail) {
    if (detail.why.empty() || message.find(detail.why) != std::string::npos) return {};
    return detail.why;
}

std::string WriteFailureHint(const FormatDetail& detail) {
    const std::string fat = kFatPath;
    switch (detail.systemError) {
        case EISDIR:
            return fat + " is a folder: move or rename it, then run again.";
        case EACCES:
        case EPERM:
            return "Make " + fat +
                   " and its folder writable for this user (or run as a user who may write "
                   "there), then run again.";
        case EBUSY:
            return "Another program holds " + fat +
                   " open and lets nobody else write it (the game, for example): close it, then "
                   "run again.";
        case EROFS:
            return "The folder is on a read-only drive: make it writable, then run again.";
        case ENOSPC:
#ifdef EDQUOT
        // EDQUOT is not defined on every platform; where it is, it shares the remedy of a full
        // drive.
        case EDQUOT:
#endif
            return "Free some space on the drive, then run again.";
        case 0:
            // With no error number to go by, the text of the reason singles out a target that is
            // no regular file; other failures get the general advice.
            if (detail.why == SystemFailure(0).why) {
                return fat + " is no regular file: move or rename it, then run again.";
            }
            break;
        default:
            break;
    }
    return "Remove the cause, then run again.";
}

}  // namespace zelvor
