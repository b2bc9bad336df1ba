// A RunView for tests: records every call in order and answers OK/Cancel
// questions from a script (OK once the script is used up).
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "run/run_view.h"
#include "tests/support/expected_texts.h"

namespace zelvor {

struct RecordedMessage {
    std::string text;
    std::string caption;
    MessageIcon icon;
    MessageButtons buttons;
};

class RecordingView : public RunView {
  public:
    void SetArchiveLabel(const std::string& text) override;
    void SetFileLabel(const std::string& text) override;
    void RepaintFileLabel() override;
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;

    // Answers for the next OK/Cancel questions, in order.
    std::deque<MessageAnswer> answers;

    // Every call as one line: "archive: T", "file: T", "repaint",
    // "Caption [W|I OK|OKCANCEL]: text".
    std::vector<std::string> calls;
    std::vector<RecordedMessage> messages;
    std::string archiveLabel, fileLabel;
    // The file label's text at each message.
    std::vector<std::string> fileLabelAtMessage;

    // The calls that are messages, in the "Caption [..]: text" form.
    std::vector<std::string> MessageLines() const;
};

// Messages as lines of `calls`: a warning or error with an OK button, the
// OK/Cancel question, the closing message.
std::string WarningLine(const std::string& text);
std::string ErrorLine(const std::string& text);
std::string QuestionLine(const std::string& text);
// The question about the duplicate `entry` of `archive`.
std::string DuplicateLine(const std::string& entry, const std::string& archive);
inline const std::string kComplete = "Zelvor [I OK]: " + kCompleteText;
inline const std::string kNothingRead = "Error [W OK]: " + kNothingReadText;

}  // namespace zelvor
