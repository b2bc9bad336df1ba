// A view that shows nothing and answers OK to every question. It only counts
// what it is told, so a benchmark can check that a run said what it should.
#pragma once

#include <cstddef>
#include <string>

#include "run/run_view.h"

namespace zelvor {

class SilentView : public RunView {
  public:
    void SetArchiveLabel(const std::string& text) override { labelBytes_ += text.size(); }
    void SetFileLabel(const std::string& text) override { labelBytes_ += text.size(); }
    void RepaintFileLabel() override { ++repaints_; }
    MessageAnswer ShowMessage(const std::string& text, const std::string&, MessageIcon,
                              MessageButtons) override {
        ++messages_;
        lastMessage_ = text;
        return MessageAnswer::AnswerOk;
    }

    std::size_t repaints() const { return repaints_; }
    std::size_t messages() const { return messages_; }
    const std::string& lastMessage() const { return lastMessage_; }

  private:
    std::size_t labelBytes_ = 0;
    std::size_t repaints_ = 0;
    std::size_t messages_ = 0;
    std::string lastMessage_;
};

}  // namespace zelvor
