#include "cli/answering_view.h"

#include "cli/command_support.h"
#include "cli/write_failure.h"

namespace {

ShownMessage Answered(const std::string& text, const std::string& caption, MessageIcon icon,
                      MessageButtons buttons, MessageAnswer answer) {
    // A message with OK alone is answered OK, however it is closed.
    if (buttons == MessageButtons::ButtonsOk) answer = MessageAnswer::AnswerOk;
    return {text, caption, icon, buttons, answer};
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
    Json json = MessageJson(message);
    if (writeError_ && text == *writeError_) {
        writeError_.reset();
        json["detail"] = DetailJson(writeDetail_);
        json["hint"] = WriteFailureHint(writeDetail_);
    }
    WriteJsonLine(out_, json, true);
    return message.answer;
}

void JsonView::FatNotWritten(const std::string& message, const FormatDetail& detail) {
    fatNotWritten_ = true;
    writeError_ = message;
    writeDetail_ = detail;
}
