#include "cli/answering_view.h"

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
    if (icon == MessageIcon::IconWarning) ++warningCount_;
    // The output may be the terminal that shows the progress line.
    if (progress_) progress_->Erase();
    WriteJsonLine(out_, MessageJson(message), true);
    return message.answer;
}
