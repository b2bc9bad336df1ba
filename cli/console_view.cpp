/*
 * Shows a run on the console and answers its duplicate questions. The run calls the object in two
 * roles: as observer it is told what happened, as view it is given the messages to show. Observer
 * calls come first and leave the details in members (the kind of message, the refusal, the record
 * kept, the failed write), which the ShowMessage that follows turns into text. Duplicates answered
 * OK without asking, and unsupported entries, are only counted as they come, and told in
 * TableComplete. What is printed passes through PrintShown, WriteLine or AskOkOrCancel, and the
 * first two erase the progress line before writing.
 */
#include "cli/console_view.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "cli/colour.h"
#include "cli/display_width.h"
#include "cli/platform.h"
#include "cli/printable.h"
#include "cli/write_failure.h"
#include "formats/ascii_case.h"

namespace zelvor {

namespace {

// The capital O marks the default: ReplyTo takes an empty line as OK.
constexpr char kPrompt[] = "OK, Cancel, OK to all or Cancel for all? [O/c/a/n] ";
// In lines that fit a terminal of 80 columns.
constexpr char kAnswers[] =
    "Answer o or Enter (OK), c (Cancel), a (OK to all) or n (Cancel for all);\n"
    "--on-duplicate=ok|cancel answers without asking.\n";
// Shared by the line for a single answer and the summed line in TableComplete, so that both read
// alike.
constexpr char kAnswerCaption[] = "Answer";

// Reads one line without its line feed. False at end of input with nothing read.
bool ReadLine(std::FILE* in, std::string& line) {
    line.clear();
    // An int, since a char could not tell EOF from a byte 0xFF.
    int c;
    while ((c = std::getc(in)) != EOF && c != '\n') line.push_back(static_cast<char>(c));
    // A last line without a line feed still counts as read, and the call after it returns false.
    // An empty line returns true, which matters because it means OK while the end of input means
    // Cancel.
    return c != EOF || !line.empty();
}

// The carriage return is here so that piped answers with CRLF line ends are understood. The line
// feed isn't needed, as ReadLine has removed it.
bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// The answer without surrounding blanks, blanks inside it made one space, ASCII
// letters in lower case.
std::string Normalized(const std::string& answer) {
    std::string word;
    // A blank is remembered and written only before the next letter, which drops those at both
    // ends: "  OK   To all\r" becomes "ok to all".
    bool blank = false;
    for (char c : answer) {
        if (IsSpace(c)) {
            blank = true;
            continue;
        }
        if (blank && !word.empty()) word += ' ';
        blank = false;
        word += AsciiLower(c);
    }
    return word;
}

// What a typed answer means.
struct Reply {
    MessageAnswer answer;
    bool forAll;
};

// Takes the output of Normalized, so lower case and single spaces are enough here. No value means
// not understood, and the question is asked again.
std::optional<Reply> ReplyTo(const std::string& word) {
    if (word.empty() || word == "o" || word == "ok") return Reply{MessageAnswer::AnswerOk, false};
    if (word == "c" || word == "cancel") return Reply{MessageAnswer::AnswerCancel, false};
    if (word == "a" || word == "ok to all" || word == "ok all" || word == "all") {
        return Reply{MessageAnswer::AnswerOk, true};
    }
    if (word == "n" || word == "cancel for all" || word == "cancel all" || word == "none") {
        return Reply{MessageAnswer::AnswerCancel, true};
    }
    return std::nullopt;
}

const char* NameOf(MessageAnswer answer) {
    return answer == MessageAnswer::AnswerOk ? "OK" : "Cancel";
}

// The text of a message with the control characters of the names it quotes
// escaped. A question's last line feed is its own and stays.
std::string PrintableMessage(std::string_view text, MessageButtons buttons) {
    // For a question, the text before and after its last line feed is escaped separately and
    // joined by a real one. An earlier line feed, which belongs to a quoted name, is escaped and
    // can't start a line of its own.
    const std::size_t ownLineFeed =
        buttons == MessageButtons::ButtonsOkCancel ? text.rfind('\n') : std::string_view::npos;
    if (ownLineFeed == std::string_view::npos) return Printable(text);
    return Printable(text.substr(0, ownLineFeed)) + '\n' + Printable(text.substr(ownLineFeed + 1));
}

}  // namespace

// With --quiet the progress line is off even on a terminal.
ConsoleView::ConsoleView(const Console& console, Answering answering)
    : console_(console),
      answering_(answering),
      progress_(console.err, console.errIsTerminal && !console.quiet) {}

ConsoleView::~ConsoleView() = default;

void ConsoleView::SetArchiveLabel(const std::string& text) {
    progress_.SetLabel(text);
}

// The entry's name isn't shown; entries are only counted, one for each RepaintFileLabel.
void ConsoleView::SetFileLabel(const std::string&) {}

void ConsoleView::RepaintFileLabel() {
    progress_.CountEntry();
}

// The order of the tests matters. Warnings are counted before anything is held back, so
// warningCount also covers those hidden by --quiet or summed up later. Questions leave before the
// quiet test, because they need an answer even then.
MessageAnswer ConsoleView::ShowMessage(const std::string& text, const std::string& caption,
                                       MessageIcon icon, MessageButtons buttons) {
    // "Fat Regeneration Complete." would not be true.
    if (fatNotWritten_ && kind_ == MessageKind::Complete) return MessageAnswer::AnswerOk;
    if (icon == MessageIcon::IconWarning) ++warningCount_;
    if (buttons == MessageButtons::ButtonsOkCancel) return Question(text, caption);
    // Summed up by archive and extension once the table is complete.
    if (kind_ == MessageKind::Unsupported) return MessageAnswer::AnswerOk;
    // Every message before the closing ones is a warning.
    if (!console_.quiet || ending_) {
        // Only information goes to the output; warnings and errors go to the error stream.
        std::FILE* stream = icon == MessageIcon::IconInformation ? console_.out : console_.err;
        // Here the text passed in gives way to the one kept by ArchiveRefused, with the reader's
        // reason added.
        if (kind_ == MessageKind::Refused && refusal_) {
            // As the observer was told it: the name as the folder holds it.
            PrintShown(stream, PrintableUtf8(*refusal_) + refusalWhy_, caption);
        } else {
            Print(stream, text, caption, buttons);
        }
    }
    // Cleared even when nothing was printed, so that a later refusal can't show the reason of this
    // one.
    refusal_.reset();
    refusalWhy_.clear();
    return MessageAnswer::AnswerOk;
}

void ConsoleView::Print(std::FILE* stream, const std::string& text, const std::string& caption,
                        MessageButtons buttons) {
    PrintShown(stream, PrintableMessage(text, buttons), caption);
    if (kind_ == MessageKind::WriteFailed) {
        // Works on the raw text, so the reason is escaped only afterwards. It may be empty, and
        // then just the hint follows.
        const std::string reason = WriteFailureReason(text, writeDetail_);
        if (!reason.empty()) WriteLine("Reason: " + Printable(reason));
        WriteLine("Hint: " + WriteFailureHint(writeDetail_));
    }
}

void ConsoleView::PrintShown(std::FILE* stream, const std::string& shown,
                             const std::string& caption) {
    // The progress line has to go first, or the message would be written onto the same terminal
    // line.
    progress_.Erase();
    // Colour applies to the error stream alone; on the output the caption stays plain whatever the
    // setting.
    WriteText(stream, Caption(caption, console_.colour && stream == console_.err));
    WriteText(stream, ": ");
    WriteText(stream, shown);
    WriteText(stream, "\n");
    std::fflush(stream);
}

// An answer for all, once typed, outranks the policy. No value is returned only under
// QuestionPolicy::Ask before such an answer, and then the user is asked.
std::optional<ConsoleView::Unasked> ConsoleView::AnswerWithoutAsking() const {
    if (answerForAll_) {
        return Unasked{*answerForAll_,
                       *answerForAll_ == MessageAnswer::AnswerOk ? "OK to all" : "Cancel for all",
                       true};
    }
    switch (answering_.policy) {
        // OK by mere default isn't on purpose, so Question leaves it out of duplicatesAccepted;
        // the same answer given with --on-duplicate=ok is counted there.
        case QuestionPolicy::Ok:
            return Unasked{
                MessageAnswer::AnswerOk,
                answering_.chosen ? "--on-duplicate=ok" : "the default; see --on-duplicate",
                answering_.chosen};
        case QuestionPolicy::Cancel:
            return Unasked{MessageAnswer::AnswerCancel, "--on-duplicate=cancel", true};
        case QuestionPolicy::Ask:
            break;
    }
    return std::nullopt;
}

MessageAnswer ConsoleView::Question(const std::string& text, const std::string& caption) {
    const std::optional<Unasked> unasked = AnswerWithoutAsking();
    if (unasked && unasked->answer == MessageAnswer::AnswerOk) {
        // Summed up once the table is complete.
        ++summedAnswers_;
        // Overwriting loses nothing: a policy of OK gives the same reason throughout, and under
        // Ask the only unasked OK is "OK to all".
        summedWhy_ = unasked->why;
        if (unasked->onPurpose) ++tally_.duplicatesAccepted;
        return MessageAnswer::AnswerOk;
    }
    if (unasked) {
        // A Cancel ends its archive: told where, at most once an archive.
        if (!console_.quiet) {
            Print(console_.err, text, caption, MessageButtons::ButtonsOkCancel);
            WriteLine("Kept: " + kept_);
            SayAnswer(unasked->answer, unasked->why);
        }
        return unasked->answer;
    }
    // Printed even with --quiet, since nobody can answer a question they don't see.
    Print(console_.err, text, caption, MessageButtons::ButtonsOkCancel);
    WriteLine("Kept: " + kept_);
    // Makes the summed line say "more" when some duplicates were put to the user.
    asked_ = true;
    const MessageAnswer answer = AskOkOrCancel();
    // OK is never the answer of an input that has ended.
    if (answer == MessageAnswer::AnswerOk) ++tally_.duplicatesAccepted;
    return answer;
}

// Repeats until a line is understood or the input ends, and an ended input means Cancel. An answer
// for all is stored in answerForAll_, which AnswerWithoutAsking consults before the next question.
MessageAnswer ConsoleView::AskOkOrCancel() {
    std::string line;
    for (;;) {
        // The explanation of the answers comes with the first question only, and again after a
        // line that wasn't understood.
        if (!hintShown_) WriteText(console_.err, kAnswers);
        hintShown_ = true;
        WriteText(console_.err, kPrompt);
        std::fflush(console_.err);
        const bool answered = ReadLine(console_.in, line);
        // End of input on a terminal (Ctrl+D) ends this answer only: the next
        // question reads the keyboard again. A pipe that has ended stays ended.
        const bool endedAtTerminal = console_.inIsTerminal && std::feof(console_.in) != 0;
        // The end is noted in endedAtTerminal before the flag is cleared, because the line break
        // below still depends on it.
        if (endedAtTerminal) std::clearerr(console_.in);
        // A terminal echoes what was typed, but not the end of input, which leaves
        // the prompt's line open; otherwise the answer is shown so that a log reads
        // like the dialogue.
        if (!console_.inIsTerminal || endedAtTerminal) {
            if (answered && !console_.inIsTerminal) WriteText(console_.err, Printable(line));
            WriteText(console_.err, "\n");
            std::fflush(console_.err);
        }
        if (!answered) {  // like closing the box
            SayAnswer(MessageAnswer::AnswerCancel, "end of input");
            return MessageAnswer::AnswerCancel;
        }
        const std::optional<Reply> reply = ReplyTo(Normalized(line));
        if (!reply) {
            WriteText(console_.err, "Not understood: " + Printable(line) + ".\n" + kAnswers);
            // Piped input moves on to its next line here, so a run of unknown words ends at the
            // end of input with Cancel.
            continue;
        }
        if (reply->forAll) answerForAll_ = reply->answer;
        // At a terminal the typed line already shows the answer; for other input it is spelled
        // out.
        if (!console_.inIsTerminal) {
            SayAnswer(reply->answer, reply->forAll ? (reply->answer == MessageAnswer::AnswerOk
                                                          ? "OK to all, read from input"
                                                          : "Cancel for all, read from input")
                                                   : "read from input");
        }
        return reply->answer;
    }
}

void ConsoleView::SayAnswer(MessageAnswer answer, const std::string& why) {
    WriteLine(std::string(kAnswerCaption) + ": " + NameOf(answer) + " (" + why + ")");
}

void ConsoleView::MatchesFound(std::size_t count) {
    // Kept for MatchTaken, which is told only the number of the current archive: the total has to
    // arrive first.
    matchCount_ = count;
}

void ConsoleView::MatchTaken(std::size_t number) {
    progress_.SetPosition(number, matchCount_);
}

void ConsoleView::ArchiveRead(int slot, const std::string& name, std::string_view slotName,
                              const BigHeader& archive) {
    RunCounter::ArchiveRead(slot, name, slotName, archive);
    // ArchiveCutShort is told only the slot, so the name for its line is kept here.
    archiveName_ = name;
}

// Prints nothing itself: the two members wait for the ShowMessage of kind Refused.
void ConsoleView::ArchiveRefused(const std::string& name, const std::string& reason,
                                 const FormatDetail& detail) {
    RunCounter::ArchiveRefused(name, reason, detail);
    refusal_ = reason;
    // Escaped and bracketed already, so ShowMessage must append it as it is and not escape it
    // again.
    refusalWhy_ = detail.why.empty() ? std::string() : " (" + Printable(detail.why) + ")";
}

void ConsoleView::DuplicateRefused(int slot, std::uint32_t entryIndex, const FatRecord& record,
                                   std::string_view entryName, const FatRecord& kept) {
    RunCounter::DuplicateRefused(slot, entryIndex, record, entryName, kept);
    // Kept for Question, which prints it after "Kept: " and is itself given only the message text.
    kept_ = KeptText(slot, kept.archiveIndex);
}

void ConsoleView::ArchiveCutShort(int slot, std::uint32_t entryIndex,
                                  std::uint32_t entriesLeftOut) {
    // The counter is told before the quiet test, as in TableComplete, so the summary is complete
    // with --quiet too.
    RunCounter::ArchiveCutShort(slot, entryIndex, entriesLeftOut);
    if (console_.quiet) return;
    WriteLine("Skipped: " + std::to_string(entriesLeftOut) +
              (entriesLeftOut == 1 ? " entry" : " entries") + " of \"" + Printable(archiveName_) +
              "\" left out after Cancel");
}

void ConsoleView::TableComplete(const FatTable& table) {
    RunCounter::TableComplete(table);
    if (console_.quiet) return;
    TellLeftOut();
    for (const std::string& line : UnsupportedLines()) WriteLine("Unsupported: " + line);
    if (summedAnswers_ > 0) {
        // With one question answered "a" and five duplicates after it, this reads "Answer: OK to 5
        // more duplicates (OK to all)".
        WriteLine(std::string(kAnswerCaption) + ": OK to " + std::to_string(summedAnswers_) +
                  (asked_ ? " more" : "") +
                  (summedAnswers_ == 1 ? " duplicate (" : " duplicates (") + summedWhy_ + ")");
    }
    for (const std::string& line : DuplicatePairLines()) WriteLine("Duplicates: " + line);
}

void ConsoleView::RunEnding(RunOutcome) {
    // Covers a run that ends without a complete table; after TableComplete the call does nothing.
    if (!console_.quiet) TellLeftOut();
    // From here on ShowMessage prints even with --quiet, which lets the closing message through.
    ending_ = true;
}

void ConsoleView::TellLeftOut() {
    // Sets the flag and tests its old value in one step, so the names are listed once although two
    // callers ask for them.
    if (std::exchange(leftOutTold_, true)) return;
    for (const std::string& name : tally_.archivesLeftOut)
        WriteLine("Left out: " + LeftOutText(name));
}

void ConsoleView::FatNotWritten(const std::string&, const FormatDetail& detail) {
    // Has to be called before the closing messages: it makes ShowMessage drop the one that reports
    // completion. The detail is kept for the reason and hint that Print adds to the error.
    fatNotWritten_ = true;
    writeDetail_ = detail;
}

void ConsoleView::ShowSummary(RunOutcome outcome) {
    progress_.Erase();
    // The archives left out are named in the run's lines unless quiet.
    WriteText(console_.err, SummaryText(tally_, outcome, console_.quiet));
    std::fflush(console_.err);
}

void ConsoleView::ShowHint(const std::string& text) {
    WriteLine("Hint: " + text);
}

// Writes the line as it stands; a name quoted in it has to be made printable beforehand, as
// ArchiveCutShort does.
void ConsoleView::WriteLine(const std::string& line) {
    progress_.Erase();
    WriteText(console_.err, line);
    WriteText(console_.err, "\n");
    std::fflush(console_.err);
}

}  // namespace zelvor
