/*
 * Stands in for the window of a run: label changes, repaints and messages go into one ordered list
 * of lines, and questions are answered from a queue. The latest labels and the messages' parts are
 * also kept separately. The functions at the end build the lines a test expects, in the same
 * format as the recorded ones.
 */
#include "tests/support/recording_view.h"

namespace zelvor {

void RecordingView::SetArchiveLabel(const std::string& text) {
    archiveLabel = text;
    calls.push_back("archive: " + text);
}

void RecordingView::SetFileLabel(const std::string& text) {
    fileLabel = text;
    calls.push_back("file: " + text);
}

void RecordingView::RepaintFileLabel() {
    calls.push_back("repaint");
}

MessageAnswer RecordingView::ShowMessage(const std::string& text, const std::string& caption,
                                         MessageIcon icon, MessageButtons buttons) {
    messages.push_back({text, caption, icon, buttons});
    // Added together with the message, so both lists share their indexes.
    fileLabelAtMessage.push_back(fileLabel);
    std::string line = caption + " [";
    line += icon == MessageIcon::IconWarning ? "W" : "I";
    line += buttons == MessageButtons::ButtonsOk ? " OK" : " OKCANCEL";
    line += "]: " + text;
    calls.push_back(line);
    // Only an OK/Cancel question uses up an answer; a message with just an OK button leaves the
    // queue alone.
    if (buttons == MessageButtons::ButtonsOkCancel && !answers.empty()) {
        MessageAnswer answer = answers.front();
        answers.pop_front();
        return answer;
    }
    return MessageAnswer::AnswerOk;
}

std::vector<std::string> RecordingView::MessageLines() const {
    std::vector<std::string> lines;
    for (const std::string& call : calls) {
        // Whatever is neither a label change nor a repaint is a message.
        if (call.rfind("archive: ", 0) != 0 && call.rfind("file: ", 0) != 0 && call != "repaint") {
            lines.push_back(call);
        }
    }
    return lines;
}

std::string WarningLine(const std::string& text) {
    return "Warning [W OK]: " + text;
}

std::string ErrorLine(const std::string& text) {
    return "Error [W OK]: " + text;
}

// The question carries the caption "Warning" as well, so only the buttons tell it from a warning.
std::string QuestionLine(const std::string& text) {
    return "Warning [W OKCANCEL]: " + text;
}

std::string DuplicateLine(const std::string& entry, const std::string& archive) {
    return QuestionLine(DuplicateText(entry, archive));
}

}  // namespace zelvor
