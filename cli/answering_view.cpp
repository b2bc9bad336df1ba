/*
 * Gives a run fixed answers to its messages and, in the JSON view, writes one line for each
 * message it does not drop. Observer calls come first and leave their facts in members: what the
 * message is about, its kind, and the details of a failed write. The next ShowMessage merges those
 * facts into its line, so a fact that arrives after its message would end up on a later one.
 */
#include "cli/answering_view.h"

#include "cli/command_support.h"
#include "cli/write_failure.h"

namespace zelvor {

namespace {

// The fixed answer passes through AnswerOfBox together with the buttons, so the answer recorded in
// the JSON is the same one the run gets back.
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
    // The answer is worked out before the early return below, because the run needs one even when
    // the message is dropped. A dropped message is neither counted nor written.
    const ShownMessage message = Answered(text, caption, icon, buttons, answer_);
    // "Fat Regeneration Complete." would not be true.
    if (fatNotWritten_ && kind_ == MessageKind::Complete) return message.answer;
    if (icon == MessageIcon::IconWarning) ++warningCount_;
    // The output may be the terminal that shows the progress line.
    if (progress_) progress_->Erase();
    // An OK answer counts as an accepted duplicate only if the box also offered Cancel and the
    // answer was chosen on purpose; OK on a box with a single button accepts nothing.
    if (buttons == MessageButtons::ButtonsOkCancel && message.answer == MessageAnswer::AnswerOk &&
        onPurpose_) {
        ++tally_.duplicatesAccepted;
    }
    Json json;
    json["type"] = "message";
    json["kind"] = MessageKindName(kind_);
    json.update(MessageJson(message));
    if (!about_.is_null()) {
        // The text in about_ is about to replace the message's own, so a text_hex made from the
        // old text must go first.
        if (about_.contains("text")) json.erase("text_hex");
        json.update(about_);
        // Cleared once used, so that the next message does not inherit this entry or archive.
        about_ = Json();
    }
    if (kind_ == MessageKind::WriteFailed) {
        PutText(json, "reason", text);
        json["detail"] = DetailJson(writeDetail_);
        json["hint"] = WriteFailureHint(writeDetail_);
    }
    WriteJsonLine(out_, json, true);
    return message.answer;
}

void JsonView::ArchiveRefused(const std::string& name, const std::string& reason,
                              const FormatDetail& detail) {
    // This override replaces the one in RunCounter, which is therefore called by name to keep its
    // tally; the other overrides that fill about_ do the same.
    RunCounter::ArchiveRefused(name, reason, detail);
    about_ = Json();
    PutUtf8Text(about_, "archive", name);
    PutUtf8Text(about_, "reason", reason);
    // The warning as the observer has it: the name as the folder holds it.
    PutUtf8Text(about_, "text", reason);
}

void JsonView::DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                                std::string_view entryName, const FatRecord& kept) {
    RunCounter::DuplicateRefused(slot, entryIndex, record, entryName, kept);
    about_ = Json();
    PutText(about_, "archive", ArchiveName(slot));
    about_["slot"] = slot;
    about_["entry"] = entryIndex;
    PutText(about_, "name", entryName);
}

void JsonView::EntryUnsupported(int slot, std::uint32_t entryIndex, std::string_view entryName,
                                const std::string& reason) {
    RunCounter::EntryUnsupported(slot, entryIndex, entryName, reason);
    about_ = Json();
    PutText(about_, "archive", ArchiveName(slot));
    about_["slot"] = slot;
    about_["entry"] = entryIndex;
    PutText(about_, "name", entryName);
    PutText(about_, "reason", reason);
}

void JsonView::FatNotWritten(const std::string&, const FormatDetail& detail) {
    // Nothing resets this flag, so once a write has failed, every later Complete message of this
    // view is dropped.
    fatNotWritten_ = true;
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
    // Reached only by a value outside the enumerators, since each case above returns.
    return "out-of-memory";
}

const char* MessageKindName(MessageKind kind) {
    switch (kind) {
        case MessageKind::Duplicate:
            return "duplicate";
        case MessageKind::Unsupported:
            return "unsupported";
        case MessageKind::Refused:
            return "refused";
        case MessageKind::Capacity:
            return "capacity";
        case MessageKind::NothingRead:
            return "nothing-read";
        case MessageKind::WriteFailed:
            return "write-failed";
        case MessageKind::OutOfMemory:
            return "out-of-memory";
        case MessageKind::Complete:
            return "complete";
    }
    return "complete";
}

}  // namespace zelvor
