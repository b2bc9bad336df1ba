// RunViews that ask nobody: each question is answered the same way. The
// answering view shows nothing, for a command that explains a run from its dry
// run; the JSON view writes each message as a JSON line as it comes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "cli/json_output.h"
#include "cli/progress_line.h"
#include "run/run_view.h"

struct ShownMessage {
    std::string text;
    std::string caption;
    MessageIcon icon = MessageIcon::IconWarning;
    MessageButtons buttons = MessageButtons::ButtonsOk;
    MessageAnswer answer = MessageAnswer::AnswerOk;
};

// {"type":"message","caption":...,"icon":"warning"|"information",
//  "buttons":"ok"|"ok-cancel","text":...,"answer":"ok"|"cancel"}
Json MessageJson(const ShownMessage& message);

// Both draw the run's progress on `progress`, when given (it outlives them).
class AnsweringView : public RunView {
  public:
    explicit AnsweringView(MessageAnswer answer, ProgressLine* progress = nullptr)
        : answer_(answer), progress_(progress) {}

    void SetArchiveLabel(const std::string& text) override {
        if (progress_) progress_->SetLabel(text);
    }
    void SetFileLabel(const std::string&) override {}
    void RepaintFileLabel() override {
        if (progress_) progress_->CountEntry();
    }
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;

  private:
    MessageAnswer answer_;
    ProgressLine* progress_;
};

class JsonView : public RunView {
  public:
    JsonView(std::FILE* out, MessageAnswer answer, ProgressLine* progress = nullptr)
        : out_(out), answer_(answer), progress_(progress) {}

    void SetArchiveLabel(const std::string& text) override {
        if (progress_) progress_->SetLabel(text);
    }
    void SetFileLabel(const std::string&) override {}
    void RepaintFileLabel() override {
        if (progress_) progress_->CountEntry();
    }
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;

    // Messages with the warning icon so far.
    std::uint64_t warningCount() const { return warningCount_; }

  private:
    std::FILE* out_;
    MessageAnswer answer_;
    ProgressLine* progress_;
    std::uint64_t warningCount_ = 0;
};
