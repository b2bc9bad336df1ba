// What a regeneration run needs of the window (or of any other front end): two
// labels, an immediate repaint of the file label and a modal message box.
#pragma once

#include <string>

namespace zelvor {

enum class MessageIcon { IconWarning, IconInformation };
enum class MessageButtons { ButtonsOk, ButtonsOkCancel };
enum class MessageAnswer { AnswerOk, AnswerCancel };

// Whether a box with `buttons` asks something: only one with a Cancel button
// does.
constexpr bool AsksOkOrCancel(MessageButtons buttons) {
    return buttons == MessageButtons::ButtonsOkCancel;
}

// The answer of a box with `buttons` that was closed with `closedWith`: a box
// with OK alone answers OK, however it was closed.
constexpr MessageAnswer AnswerOfBox(MessageButtons buttons, MessageAnswer closedWith) {
    return AsksOkOrCancel(buttons) ? closedWith : MessageAnswer::AnswerOk;
}

class RunView {
  public:
    virtual ~RunView() = default;

    // Each replaces the whole text of its label. Texts are byte strings, shown as
    // they come.
    virtual void SetArchiveLabel(const std::string& text) = 0;
    virtual void SetFileLabel(const std::string& text) = 0;
    // Makes the file label's current text visible before returning.
    virtual void RepaintFileLabel() = 0;
    // Modal: returns only once the user has answered. The text is one line, with
    // the names it quotes as they were read; a question's (OK and Cancel) has a
    // second line, after its last line feed, that quotes no name.
    virtual MessageAnswer ShowMessage(const std::string& text, const std::string& caption,
                                      MessageIcon icon, MessageButtons buttons) = 0;
};

}  // namespace zelvor
