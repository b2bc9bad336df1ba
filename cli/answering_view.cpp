#include "cli/answering_view.h"

#include "cli/command_support.h"
#include "cli/write_failure.h"

namespace zelvor {

namespace {

ShownMessage Answered(const std::string& text, const std::string& caption, MessageIcon icon,
                      MessageButtons buttons, MessageAnswer answer) {
    return {text, caption, icon, buttons, AnswerOfBox(buttons, answer)};
}

}  // namespace

Json MessageJson(const ShownMessage& message) {
    Json json;
    json["type"] = "message";
    PutText(json, "caption", message.caption);
    json["icon"] = message.icon == MessageIcon::IconWarning ? "warning" : "information";
    json["buttons"] = message.buttons == MessageButtons::ButtonsOk ? "ok" : "ok-cancel";
    PutText(json, "text", message.text);
    json["answer"] = message.answer == MessageAnswer::AnswerOk ? "ok" : "cancel";
    return json;
}

MessageAnswer AnsweringView::ShowMessage(const std::string& text, const std::string& caption,
                                         MessageIcon icon, MessageButtons buttons) {
    return Answered(text, caption, icon, buttons, answer_).answer;
}

MessageAnswer JsonView::ShowMessage(const std::string& text, const std::string& caption,
                                    MessageIcon icon, MessageButtons buttons) {
    const ShownMessage message = Answered(text, caption, icon, buttons, answer_);
    if (fatNotWritten_ && icon == MessageIcon::IconInformation) return message.answer;
    if (icon == MessageIcon::IconWarning) ++warningCount_;
    // The output may be the terminal that shows the progress line.
    if (progress_) progress_->Erase();
    if (buttons == MessageButtons::ButtonsOkCancel && message.answer == MessageAnswer::AnswerOk &&
        onPurpose_) {
        ++tally_.duplicatesAccepted;
    }
    Json json;
    json["type"] = "message";
    if (!about_.is_null()) {
        json["kind"] = about_["kind"];
    } else if (closingKind_.empty()) {
        json["kind"] = "capacity";  // the one warning that nothing announces
    } else {
        json["kind"] = icon == MessageIcon::IconInformation ? "complete" : closingKind_;
    }
    json.update(MessageJson(message));
    if (!about_.is_null()) {
        about_.erase("kind");
        json.update(about_);
        about_ = Json();
    } else if (json["kind"] == "write-failed") {
        PutText(json, "reason", text);
    }
    if (writeError_ && text == *writeError_) {
        writeError_.reset();
        json["detail"] = DetailJson(writeDetail_);
        json["hint"] = WriteFailureHint(writeDetail_);
    }
    WriteJsonLine(out_, json, true);
    return message.answer;
}

void JsonView::ArchiveRefused(const std::string& name, const std::string& reason,
                              const FormatDetail& detail) {
    RunCounter::ArchiveRefused(name, reason, detail);
    about_ = Json();
    about_["kind"] = "refused";
    PutText(about_, "archive", name);
    PutText(about_, "reason", reason);
}

void JsonView::DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                                std::string_view entryName) {
    RunCounter::DuplicateRefused(slot, entryIndex, record, entryName);
    about_ = Json();
    about_["kind"] = "duplicate";
    PutText(about_, "archive", ArchiveName(slot));
    about_["slot"] = slot;
    about_["entry"] = entryIndex;
    PutText(about_, "name", entryName);
}

void JsonView::EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                                const std::string& reason) {
    RunCounter::EntryUnsupported(slot, entryIndex, entryName, reason);
    about_ = Json();
    about_["kind"] = "unsupported";
    PutText(about_, "archive", ArchiveName(slot));
    about_["slot"] = slot;
    about_["entry"] = entryIndex;
    PutText(about_, "name", entryName);
    PutText(about_, "reason", reason);
}

void JsonView::RunEnding(RunOutcome outcome) {
    about_ = Json();
    // A fat written has no error: its closing message is "complete".
    closingKind_ = outcome == RunOutcome::FatWritten ? "complete" : OutcomeName(outcome);
}

void JsonView::FatNotWritten(const std::string& message, const FormatDetail& detail) {
    fatNotWritten_ = true;
    writeError_ = message;
    writeDetail_ = detail;
}

const char* OutcomeName(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::FatWritten:
            return "fat-written";
        case RunOutcome::NothingRead:
            return "nothing-read";
        case RunOutcome::WriteFailed:
            return "write-failed";
        case RunOutcome::OutOfMemory:
            return "out-of-memory";
    }
    return "out-of-memory";
}

}  // namespace zelvor
