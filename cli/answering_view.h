// RunViews that ask nobody: each question is answered the same way. The
// answering view shows nothing, for a command that explains a run from its dry
// run; the JSON view writes each message as a JSON line as it comes.
#pragma once

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

#include "cli/json_output.h"
#include "run/run_observer.h"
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

class AnsweringView : public RunView {
  public:
    explicit AnsweringView(MessageAnswer answer) : answer_(answer) {}

    void SetArchiveLabel(const std::string&) override {}
    void SetFileLabel(const std::string&) override {}
    void RepaintFileLabel() override {}
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;

  private:
    MessageAnswer answer_;
};

// Also the run's observer: after a failed write, the error carries the reason
// ("detail") and what to do ("hint"), and the closing message that would say
// the run is complete is left out.
class JsonView : public RunView, public RunObserver {
  public:
    JsonView(std::FILE* out, MessageAnswer answer) : out_(out), answer_(answer) {}

    void SetArchiveLabel(const std::string&) override {}
    void SetFileLabel(const std::string&) override {}
    void RepaintFileLabel() override {}
    MessageAnswer ShowMessage(const std::string& text, const std::string& caption, MessageIcon icon,
                              MessageButtons buttons) override;

    void FatNotWritten(const std::string& message, const FormatDetail& detail) override;
    void ArchiveRefused(const std::string&, const std::string&, const FormatDetail&) override {
        ++refused_;
    }

    // Archives refused so far.
    std::uint64_t refusedCount() const { return refused_; }

    // Messages with the warning icon so far.
    std::uint64_t warningCount() const { return warningCount_; }

  private:
    std::FILE* out_;
    MessageAnswer answer_;
    std::uint64_t warningCount_ = 0;
    std::uint64_t refused_ = 0;
    bool fatNotWritten_ = false;
    std::optional<std::string> writeError_;  // the error still to be shown
    FormatDetail writeDetail_;
};
