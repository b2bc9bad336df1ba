// How a run's message becomes a message box and how its answer comes back.
#pragma once

#include <windows.h>

#include "run/run_view.h"

namespace zelvor {

// The MessageBoxA style word: MB_ICONWARNING (0x30) or MB_ICONINFORMATION
// (0x40), plus MB_OKCANCEL (0x01) for a question.
constexpr UINT MessageBoxStyle(MessageIcon icon, MessageButtons buttons) {
    const UINT iconStyle = icon == MessageIcon::IconWarning ? MB_ICONWARNING : MB_ICONINFORMATION;
    const UINT buttonStyle = buttons == MessageButtons::ButtonsOkCancel ? MB_OKCANCEL : MB_OK;
    return iconStyle | buttonStyle;
}

// Cancel only from a box that has a Cancel button (closed by Cancel, Escape or
// its close box); a box with OK alone answers OK however it was closed.
constexpr MessageAnswer AnswerOf(MessageButtons buttons, int boxResult) {
    return AnswerOfBox(
        buttons, boxResult == IDCANCEL ? MessageAnswer::AnswerCancel : MessageAnswer::AnswerOk);
}

}  // namespace zelvor
