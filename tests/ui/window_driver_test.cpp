// Zelvor.exe worked through its real window: layout, keyboard, the About box,
// closing, and whole runs whose every message box is read and answered and
// whose fifa.fat is compared with zelvor-cli's on the same archives.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <vector>

#include "tests/support/big_builder.h"
#include "tests/support/expected_texts.h"
#include "tests/support/fat_image.h"
#include "tests/support/temp_dir.h"
#include "tests/ui/window_probe.h"

namespace zelvor {

namespace fs = std::filesystem;

namespace {

const fs::path kZelvor = ZELVOR_EXE_PATH;
const fs::path kCli = ZELVOR_CLI_EXE_PATH;

std::string Describe(const RECT& r) {
    return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

// Styles are compared as these strings so that a failure prints them in hexadecimal. The longest
// result is "0x" and 8 digits, 11 bytes with the final zero.
std::string Hex(DWORD value) {
    char text[16];
    wsprintfA(text, "0x%08lX", value);
    return text;
}

// The primary screen without the taskbar, in screen pixels.
RECT WorkArea() {
    RECT area;
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

// The division drops half a pixel when the sum of the edges is odd: edges 10 and 311 give 160.
POINT Centre(const RECT& r) {
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

void ExpectCentredOn(HWND window, const RECT& area, const std::string& what) {
    RECT rect;
    GetWindowRect(window, &rect);
    const POINT mine = Centre(rect), theirs = Centre(area);
    // One pixel of difference is allowed, since a window and an area that differ by an odd number
    // of pixels cannot share an exact centre.
    EXPECT_LE(std::abs(mine.x - theirs.x), 1)
        << what << ": window " << Describe(rect) << " is not centred across " << Describe(area);
    EXPECT_LE(std::abs(mine.y - theirs.y), 1)
        << what << ": window " << Describe(rect) << " is not centred down " << Describe(area);
}

// One control of a dialog template, as the window should show it.
struct ControlLayout {
    const char* name;
    // Controls that the program does not address have the id -1 in their template, so an id need
    // not be unique.
    int id;
    const char* className;
    const char* text;           // nullptr: not compared (a picture)
    // Must name each further style bit, as ExpectControls() compares the whole style word.
    DWORD style;                // besides WS_CHILD and WS_VISIBLE
    int x, y, width, height;    // in dialog units
    // A width of 0, the default, means that the control has the size given in dialog units.
    // Otherwise this is its size in pixels.
    SIZE pictureSize = {0, 0};  // a picture that takes its image's own size
};

// Compares a dialog's child controls one by one with the expected list. Position in the list is
// part of the check: a control in the wrong place fails even when all its properties are right,
// because the order of the controls decides how Tab moves.
void ExpectControls(HWND dialog, const std::vector<ControlLayout>& layouts) {
    const std::vector<ControlInfo> controls = ChildControls(dialog);
    // Must be fatal, as the loop indexes both lists with the same i. It ends this function but not
    // the calling test.
    ASSERT_EQ(controls.size(), layouts.size()) << "number of controls";
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const ControlLayout& layout = layouts[i];
        const ControlInfo& control = controls[i];
        const std::string name =
            std::string(layout.name) + " (control " + std::to_string(i + 1) + ")";
        EXPECT_EQ(control.id, layout.id) << name << ": id, that is, template and tab order";
        EXPECT_EQ(control.className, layout.className) << name << ": kind";
        if (layout.text != nullptr) {
            EXPECT_EQ(control.text, layout.text) << name << ": text";
        }
        // The whole word is compared, so a style bit too many fails as well as one missing.
        EXPECT_EQ(Hex(control.style), Hex(WS_CHILD | WS_VISIBLE | layout.style))
            << name << ": style";
        // Dialog units depend on the dialog's font, so the expected place is worked out in pixels
        // here instead of being written down.
        const RECT expected = DialogUnitsToPixels(layout.x, layout.y, layout.width, layout.height);
        EXPECT_EQ(control.rect.left, expected.left) << name << ": x";
        EXPECT_EQ(control.rect.top, expected.top) << name << ": y";
        // A picture control can take the size of its image and ignore the template's. Its place is
        // still compared in dialog units above, its size in pixels here.
        if (layout.pictureSize.cx != 0) {
            EXPECT_EQ(control.rect.right - control.rect.left, layout.pictureSize.cx)
                << name << ": width of the picture";
            EXPECT_EQ(control.rect.bottom - control.rect.top, layout.pictureSize.cy)
                << name << ": height of the picture";
        } else {
            // Sizes are compared as differences of the edges, so a control that is merely shifted
            // fails for its place and not for its size too.
            EXPECT_EQ(control.rect.right - control.rect.left, expected.right - expected.left)
                << name << ": width";
            EXPECT_EQ(control.rect.bottom - control.rect.top, expected.bottom - expected.top)
                << name << ": height";
        }
    }
}

void ExpectClientSize(HWND dialog, int width, int height, const std::string& what) {
    RECT client;
    // A client rectangle starts at 0,0, so its right and bottom edges are its width and height.
    GetClientRect(dialog, &client);
    const RECT expected = DialogUnitsToPixels(0, 0, width, height);
    EXPECT_EQ(client.right, expected.right) << what << ": client width";
    EXPECT_EQ(client.bottom, expected.bottom) << what << ": client height";
}

// Rows stand in the order of the template, which is not the order on the screen. After the style
// come x, y, width and height in dialog units. The banner's 183 by 39 units are not used for its
// size: it must measure 272 by 61 pixels, the size of the bitmap itself. Text nullptr leaves a
// control's text uncompared, while "" requires it to be empty, as the value labels are before a
// run.
const std::vector<ControlLayout> kMainWindowControls = {
    {"Process button", 1002, "Button", "Process", WS_TABSTOP | BS_DEFPUSHBUTTON, 83, 96, 50, 16},
    {"Exit button", 1000, "Button", "Exit", WS_TABSTOP | BS_PUSHBUTTON, 140, 96, 50, 16},
    {"banner", 1007, "Static", nullptr, SS_BITMAP | SS_SUNKEN, 7, 7, 183, 39, {272, 61}},
    {"Process group box", 1008, "Button", "Process", BS_GROUPBOX, 7, 50, 183, 41},
    {"Big File: label", 1009, "Static", "Big File:", WS_GROUP | SS_LEFT, 15, 62, 40, 10},
    {"Filename: label", 1004, "Static", "Filename:", WS_GROUP | SS_LEFT, 15, 75, 40, 10},
    // The value labels show names as they are: "r&d.big" with its "&".
    {"archive value label", 1003, "Static", "", WS_GROUP | SS_LEFT | SS_NOPREFIX, 58, 62, 124, 10},
    {"file value label", 1005, "Static", "", WS_GROUP | SS_LEFT | SS_NOPREFIX, 58, 75, 124, 10},
    {"About button", 1006, "Button", "About", WS_TABSTOP | BS_PUSHBUTTON, 7, 96, 50, 16},
};

// The About box's texts beside the icon are the program's own; only their
// places and kinds are fixed.
const std::vector<ControlLayout> kAboutBoxControls = {
    {"icon", -1, "Static", nullptr, SS_ICON, 7, 7, 20, 20, {32, 32}},
    {"version line", -1, "Static", "Zelvor version 1.3", WS_GROUP | SS_NOPREFIX, 44, 7, 115, 8},
    {"notice line", -1, "Static", nullptr, WS_GROUP, 44, 19, 115, 8},
    {"OK button", IDOK, "Button", "OK", WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON, 132, 72, 50, 16},
    {"credit line", -1, "Static", nullptr, WS_GROUP, 44, 33, 115, 8},
    {"second credit", -1, "Static", nullptr, WS_GROUP, 43, 47, 109, 18},
};

// Starts the real program in a temporary folder of its own for each test, so that archives and
// fifa.fat of one test never meet another's. Tests act on the window with posted input, wait for
// the box that follows and read it from outside the process.
class MainWindowTest : public testing::Test {
  protected:
    void SetUp() override {
        program_ = std::make_unique<DialogProgram>(kZelvor, folder_.path());
        main_ = program_->MainWindow();
        // Ends the test before its body when there is no window, so the tests can use main_
        // unchecked.
        ASSERT_NE(main_, nullptr) << "the main window did not appear";
    }

    // Waits for the dialog that the main window owns and checks that it keeps
    // the main window disabled.
    HWND OwnedDialog() {
        // Can return null after recording a failure: a fatal assertion is not possible in a
        // function that returns a value. Callers must therefore check the result before they use
        // it.
        HWND dialog = program_->WaitForOwnedDialog();
        EXPECT_NE(dialog, nullptr) << "no message box or About box appeared";
        if (dialog != nullptr) {
            EXPECT_FALSE(IsWindowEnabled(main_))
                << "main window: enabled while \"" << WindowText(dialog) << "\" is open";
        }
        return dialog;
    }

    // Declared before program_ and so destroyed after it: the program object is gone before its
    // folder object goes.
    ScopedTempDir folder_;
    std::unique_ptr<DialogProgram> program_;
    HWND main_ = nullptr;
};

TEST_F(MainWindowTest, OpensCentredAsTheTemplateLaysItOut) {
    EXPECT_EQ(WindowText(main_), "Zelvor (v1.3)") << "main window: caption";
    const auto style = static_cast<DWORD>(GetWindowLongA(main_, GWL_STYLE));
    const DWORD required =
        WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
    // Only the listed bits are required; others may be set too. The check after it names the bits
    // that must be absent.
    EXPECT_EQ(Hex(style & required), Hex(required)) << "main window: style";
    EXPECT_EQ(style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_THICKFRAME), 0u)
        << "main window: style has a minimise or maximise box or a sizing frame";
    const auto exStyle = static_cast<DWORD>(GetWindowLongA(main_, GWL_EXSTYLE));
    EXPECT_NE(exStyle & WS_EX_APPWINDOW, 0u) << "main window: extended style " << Hex(exStyle);
    ExpectClientSize(main_, 197, 119, "main window");
    ExpectCentredOn(main_, WorkArea(), "main window in the work area");
    ExpectControls(main_, kMainWindowControls);

    HWND process = GetDlgItem(main_, 1002);
    // The test waits for the focus, since the program sets it in its own time in another process.
    EXPECT_EQ(WaitForFocus(program_->ThreadId(), process), process) << "focus: not on Process";
    // The answer holds the button's id in its low word and DC_HASDEFID in its high word, so an
    // answer without a default button fails as well.
    EXPECT_EQ(Hex(static_cast<DWORD>(SendMessageA(main_, DM_GETDEFID, 0, 0))),
              Hex(MAKELONG(1002, DC_HASDEFID)))
        << "main window: default button";
}

// Process by click, Enter and Space, in a folder without archives.
TEST_F(MainWindowTest, ProcessStartsARunHoweverPressed) {
    HWND process = GetDlgItem(main_, 1002);
    // The lambdas capture nothing, so they convert to plain function pointers and the cases can
    // stand in a table.
    const struct {
        const char* how;
        void (*press)(HWND main, HWND process);
    } presses[] = {
        {"click", [](HWND main, HWND) { ClickButton(main, 1002); }},
        {"Enter", [](HWND, HWND button) { PressKey(button, VK_RETURN); }},
        {"Space", [](HWND, HWND button) { PressKey(button, VK_SPACE); }},
    };
    for (const auto& press : presses) {
        SCOPED_TRACE(press.how);
        // Each round starts a new run in the same window, so the second and third rounds also show
        // that a run leaves the window ready for another.
        press.press(main_, process);
        HWND box = OwnedDialog();
        ASSERT_NE(box, nullptr);
        const MessageBoxView view = ReadMessageBox(box);
        EXPECT_EQ(view.caption, "Error") << "message box: caption";
        EXPECT_EQ(view.text, kNothingReadText) << "message box: text";
        EXPECT_EQ(view.buttons, std::vector<std::string>{"OK"}) << "message box: buttons";
        EXPECT_STREQ(ToString(view.icon), ToString(BoxIcon::Warning)) << "message box: icon";
        ClickButton(box, IDOK);
        // Without this wait the next round could find the old box, still closing, and take it for
        // the new one. It is fatal for the same reason.
        ASSERT_TRUE(DialogProgram::WaitUntilGone(box)) << "message box did not close on OK";
    }
    EXPECT_FALSE(fs::exists(folder_.path() / "fifa.fat")) << "fifa.fat written without archives";
    EXPECT_TRUE(program_->IsRunning()) << "the program ended after a run";
}

TEST_F(MainWindowTest, HelpKeyDoesNothing) {
    PressKey(GetDlgItem(main_, 1002), VK_F1);
    // Posted messages arrive in order: once the About box is up, F1 has been
    // handled, and it must have opened nothing.
    ClickButton(main_, 1006);
    HWND about = OwnedDialog();
    ASSERT_NE(about, nullptr);
    EXPECT_EQ(WindowText(about), "About Zelvor") << "the window that F1 left behind";
    // Exactly one other dialog may be open, the About box itself; a window that F1 had opened
    // would make it two.
    EXPECT_EQ(program_->OtherDialogs().size(), 1u) << "windows besides the main window";
    ClickButton(about, IDOK);
}

// Each way pairs a means of opening with a means of closing, so three rounds cover three of each.
// The command 0x1F must work like 0x10: Windows uses the low four bits of a system command itself,
// and 0x1F without them is 0x10.
TEST_F(MainWindowTest, AboutBoxOpensFromItsButtonAndFromTheSystemMenu) {
    const struct {
        const char* how;
        void (*open)(HWND main);
        void (*close)(HWND about);
    } ways[] = {
        {"About button, closed by OK", [](HWND main) { ClickButton(main, 1006); },
         [](HWND about) { ClickButton(about, IDOK); }},
        {"system menu item (command 0x10), closed by Escape",
         [](HWND main) { PostSystemCommand(main, 0x10); },
         [](HWND about) { PressKey(GetDlgItem(about, IDOK), VK_ESCAPE); }},
        {"system command 0x1F, closed by its close box",
         [](HWND main) { PostSystemCommand(main, 0x1F); },
         [](HWND about) { PostSystemCommand(about, SC_CLOSE); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        way.open(main_);
        HWND about = OwnedDialog();
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(WindowText(about), "About Zelvor") << "About box: caption";
        const auto style = static_cast<DWORD>(GetWindowLongA(about, GWL_STYLE));
        // WS_VISIBLE is not in this list, unlike in the one for the main window.
        const DWORD required =
            WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | DS_FIXEDSYS;
        EXPECT_EQ(Hex(style & required), Hex(required)) << "About box: style";
        EXPECT_EQ(GetWindowLongA(about, GWL_EXSTYLE) & WS_EX_APPWINDOW, 0)
            << "About box: has a taskbar button of its own";
        ExpectClientSize(about, 189, 95, "About box");
        RECT mainRect;
        GetWindowRect(main_, &mainRect);
        // The About box is centred over its owner, not in the work area as the main window is.
        ExpectCentredOn(about, mainRect, "About box over the main window");
        ExpectControls(about, kAboutBoxControls);
        HWND ok = GetDlgItem(about, IDOK);
        // Checked before closing, as one of the ways sends its key to the OK button.
        EXPECT_EQ(WaitForFocus(program_->ThreadId(), ok), ok) << "About box: focus not on OK";
        way.close(about);
        ASSERT_TRUE(DialogProgram::WaitUntilGone(about)) << "About box did not close";
        // The main window is disabled while the box is open. If it stayed so, the user could no
        // longer reach it, and the next round would have nothing to work with.
        EXPECT_TRUE(DialogProgram::WaitUntilEnabled(main_))
            << "main window: still disabled after the About box";
    }
}

TEST_F(MainWindowTest, OutOfMemoryIsToldAndTheWindowStaysUsable) {
    // An archive of more entries that get a record than memory holds, read
    // by a program left with little free address space.
    if constexpr (sizeof(void*) > 4) {
        GTEST_SKIP() << "Wine cannot reserve a 64-bit address space whole in reasonable "
                        "time, and the machine's memory would end first: this case needs "
                        "the 32-bit build";
    }
    const fs::path archive = folder_.path() / "huge.big";
    // Written while the program is already running; the archive is looked for only when Process is
    // pressed.
    WriteFile(archive.string(), NumberedEntries(1'000'000));
    // Leaves 16 << 20 bytes, that is 16 MiB. It comes after the window has appeared, so that
    // starting up is not what runs out of memory.
    program_->LeaveFreeAddressSpace(std::size_t{16} << 20);

    ClickButton(main_, 1002);
    HWND box = OwnedDialog();
    // Given back as soon as the wait is over and before the fatal check, so that the program can
    // go on drawing and closing the box.
    program_->GiveBackAddressSpace();
    ASSERT_NE(box, nullptr);
    // Under Wine the box is made while no address space is free, and its
    // icon cannot be drawn then: only its texts count here.
    const MessageBoxView view = ReadMessageBox(box, false);
    EXPECT_EQ(view.caption, "Error") << "message box: caption";
    EXPECT_EQ(view.text, kOutOfMemoryText) << "message box: text";
    EXPECT_EQ(view.buttons, std::vector<std::string>{"OK"}) << "message box: buttons";
    ClickButton(box, IDOK);
    ASSERT_TRUE(DialogProgram::WaitUntilGone(box)) << "message box did not close on OK";

    // Opening the About box shows that the window still takes commands after the failed run.
    ClickButton(main_, 1006);
    HWND about = OwnedDialog();
    ASSERT_NE(about, nullptr) << "About box after the failed run";
    EXPECT_EQ(WindowText(about), "About Zelvor") << "About box: caption";
    ClickButton(about, IDOK);
    ASSERT_TRUE(DialogProgram::WaitUntilGone(about)) << "About box did not close on OK";
    EXPECT_FALSE(fs::exists(folder_.path() / "fifa.fat")) << "fifa.fat written without memory";
}

// Every way of closing the main window ends the program.
struct ClosingWay {
    const char* name;
    void (*close)(HWND main);
};

// GoogleTest finds this function by its name and the parameter's type and prints the way's name in
// its reports; without it the struct would appear as raw bytes.
void PrintTo(const ClosingWay& way, std::ostream* out) {
    *out << way.name;
}

// Takes the started program from MainWindowTest and adds the parameter, so each way of closing
// gets a program and a folder of its own.
class ClosingTest : public MainWindowTest, public testing::WithParamInterface<ClosingWay> {};

TEST_P(ClosingTest, EndsTheProgram) {
    GetParam().close(main_);
    // Starts at 1, so that an exit code that was never filled in does not pass for success.
    DWORD exitCode = 1;
    ASSERT_TRUE(program_->WaitForExit(&exitCode)) << "the program is still running";
    EXPECT_EQ(exitCode, 0u) << "exit code";
}

INSTANTIATE_TEST_SUITE_P(
    MainWindow, ClosingTest,
    testing::Values(ClosingWay{"Exit", [](HWND main) { ClickButton(main, 1000); }},
                    ClosingWay{"Escape",
                               [](HWND main) { PressKey(GetDlgItem(main, 1002), VK_ESCAPE); }},
                    ClosingWay{"CloseBox", [](HWND main) { PostSystemCommand(main, SC_CLOSE); }},
                    ClosingWay{"AltF4", [](HWND main) { PressAltKey(main, VK_F4); }},
                    // Enter presses the push button that has the focus.
                    ClosingWay{"TabToExitThenEnter",
                               [](HWND main) {
                                   // Exit follows Process in the tab order, so one Tab moves the
                                   // focus there. Enter must then press Exit and not the default
                                   // button Process.
                                   PressKey(GetDlgItem(main, 1002), VK_TAB);
                                   PressKey(GetDlgItem(main, 1000), VK_RETURN);
                               }}),
    [](const testing::TestParamInfo<ClosingWay>& way) { return std::string(way.param.name); });

// ---------------------------------------------------------------------------
// Whole runs

// The archives of the folder, and the order in which Wine's search yields them
// (by upper-cased name).
void LayOutArchives(const fs::path& folder) {
    auto put = [&](const std::string& name, const Bytes& bytes) {
        WriteFile((folder / name).string(), bytes);
    };
    // The first archive brings three new names. Later archives repeat all three, which is what
    // raises the questions about duplicates.
    put("a.big", BigBuilder()
                     .Add("data/one.fsh", CompressedData(65536))
                     .Add("data/two.txt", ToBytes("two"))
                     .Add("shared.dat", ToBytes("shared"))
                     .Build());
    // Refused for the length of its name, so its entry must appear in no message and no record.
    put("averyverylongname.big", BigBuilder().Add("never.txt").Build());
    // Mixes the cases in one archive: a duplicate first, a name with an unsupported ending, new
    // names, and another duplicate. Because the duplicate comes first, Cancel leaves out
    // everything after it, so the message about notes.xyz appears only in the run that answers OK.
    put("b.big", BigBuilder()
                     .Add("shared.dat")
                     .Add("notes.xyz")
                     .Add("more.ini")
                     .Add("data/two.txt")
                     .Add("skipped.bin")
                     .Build());
    // Again the duplicate comes first: last.hud gets a record after OK and none after Cancel. The
    // next archive does the same with tail.bin.
    put("c.big", BigBuilder().Add("data/one.fsh").Add("last.hud").Build());
    put("d.big", BigBuilder().Add("shared.dat").Add("tail.bin", CompressedData(300)).Build());
    // A folder whose name matches the search for archives, but which cannot be opened as a file.
    fs::create_directory(folder / "old.big");
    // Begins like an archive, with the letters BIGG, but what follows is not one.
    put("z.big", ToBytes("BIGG and not an archive"));
}

enum class Answer { OkButton, CancelButton, Enter, Escape, CloseBox };

const char* ToString(Answer answer) {
    switch (answer) {
        case Answer::OkButton:
            return "OK button";
        case Answer::CancelButton:
            return "Cancel button";
        case Answer::Enter:
            return "Enter";
        case Answer::Escape:
            return "Escape";
        case Answer::CloseBox:
            return "close box";
    }
    // Reached only by a value outside the enumeration; it gives the function a result on each
    // path.
    return "?";
}

// Answers by one of the five means. On a box with OK alone, Escape and the close box count as OK.
// On a question they count as Cancel, so the tables use them on questions only in the run that
// cancels.
void Give(Answer answer, HWND box) {
    switch (answer) {
        case Answer::OkButton:
            ClickButton(box, IDOK);
            break;
        case Answer::CancelButton:
            ClickButton(box, IDCANCEL);
            break;
        case Answer::Enter:
            // The key is posted to the OK button in both kinds of box, so Enter always stands for
            // OK.
            PressKey(GetDlgItem(box, IDOK), VK_RETURN);
            break;
        case Answer::Escape:
            PressKey(GetDlgItem(box, IDOK), VK_ESCAPE);
            break;
        case Answer::CloseBox:
            PostSystemCommand(box, SC_CLOSE);
            break;
    }
}

// A message box the run must show, what the labels show meanwhile, and how the
// test answers it.
struct ExpectedMessage {
    std::string caption;
    std::string text;
    bool question;  // OK and Cancel, else OK alone
    BoxIcon icon;
    // What the main window's two value labels show while the box is open. They can lag behind the
    // message: the archive with the long name is refused before the labels change, so they still
    // show a.big and its last entry. For an archive that fails while loading, the first shows its
    // name with " (loading)" and the second is empty.
    std::string archiveLabel, fileLabel;
    Answer answer;
};

ExpectedMessage Warning(std::string text, std::string archive, std::string file, Answer answer) {
    return {"Warning",          std::move(text), false, BoxIcon::Warning,
            std::move(archive), std::move(file), answer};
}

// Differs from Warning() in the flag alone: the caption and the icon are the same, and the box has
// a Cancel button besides OK.
ExpectedMessage Question(std::string text, std::string archive, std::string file, Answer answer) {
    return {"Warning",          std::move(text), true,  BoxIcon::Warning,
            std::move(archive), std::move(file), answer};
}

// The last box of a run. Both labels must be empty already while it is open, not just after it.
ExpectedMessage Complete() {
    return {"Zelvor", kCompleteText, false, BoxIcon::Information, "", "", Answer::OkButton};
}

struct RunCase {
    const char* name;
    const char* cliAnswer;      // --on-duplicate for zelvor-cli
    // After OK: three names from a.big, more.ini and skipped.bin from b.big, last.hud and tail.bin
    // make 7, as a duplicate adds no record and notes.xyz gets none. After Cancel just the three
    // of a.big remain.
    std::uint32_t recordCount;  // in the fat that both write
    // In the order in which the boxes must appear; a box missing, added or out of place fails the
    // run.
    std::vector<ExpectedMessage> messages;
};

// Run 1 answers every question with OK, run 2 with Cancel, each by every
// means a box can be answered; the same window does both, one after the other.
const std::vector<RunCase> kRuns = {
    {"answers OK",
     "ok",
     7,
     {
         Warning(TooLongText("averyverylongname.big"), "a.big", "shared.dat", Answer::Escape),
         Question(DuplicateText("shared.dat", "b.big"), "b.big", "shared.dat", Answer::OkButton),
         Warning(UnsupportedText("notes.xyz", "xyz"), "b.big", "notes.xyz", Answer::CloseBox),
         Question(DuplicateText("data/two.txt", "b.big"), "b.big", "data/two.txt", Answer::Enter),
         Question(DuplicateText("data/one.fsh", "c.big"), "c.big", "data/one.fsh",
                  Answer::OkButton),
         Question(DuplicateText("shared.dat", "d.big"), "d.big", "shared.dat", Answer::OkButton),
         Warning(CannotOpenText("old.big"), "old.big (loading)", "", Answer::OkButton),
         Warning(NotValidText("z.big"), "z.big (loading)", "", Answer::Enter),
         Complete(),
     }},
    {"answers Cancel",
     "cancel",
     3,
     {
         Warning(TooLongText("averyverylongname.big"), "a.big", "shared.dat", Answer::OkButton),
         Question(DuplicateText("shared.dat", "b.big"), "b.big", "shared.dat", Answer::Escape),
         Question(DuplicateText("data/one.fsh", "c.big"), "c.big", "data/one.fsh",
                  Answer::CloseBox),
         Question(DuplicateText("shared.dat", "d.big"), "d.big", "shared.dat",
                  Answer::CancelButton),
         Warning(CannotOpenText("old.big"), "old.big (loading)", "", Answer::OkButton),
         Warning(NotValidText("z.big"), "z.big (loading)", "", Answer::OkButton),
         Complete(),
     }},
};

// For each way of answering, the console program first writes a fat from the same archives in a
// folder of its own; then the window does the run, box by box, and the two files must be equal
// byte for byte. The second run finds the first one's fifa.fat in the folder and must replace it:
// the expected files hold 7 and 3 records.
TEST_F(MainWindowTest, RunsTellEveryMessageAndWriteWhatTheConsoleWrites) {
    const fs::path window = folder_.path();
    LayOutArchives(window);
    for (const RunCase& run : kRuns) {
        SCOPED_TRACE(run.name);
        // A folder beside the window's, not inside it, so that it adds nothing to the folder the
        // window searches. The answer in its name keeps the two runs apart.
        const fs::path console =
            window.parent_path() / (window.filename().string() + "-cli-" + run.cliAnswer);
        fs::create_directory(console);
        LayOutArchives(console);
        ASSERT_EQ(RunConsoleProgram(kCli, std::string("--on-duplicate=") + run.cliAnswer, console),
                  0)
            << "zelvor-cli did not write a fat";

        // Starts the run in the other process. It stops at each message box until the test
        // answers, so the loop below keeps in step with it.
        ClickButton(main_, 1002);
        for (std::size_t i = 0; i < run.messages.size(); ++i) {
            const ExpectedMessage& expected = run.messages[i];
            SCOPED_TRACE("message " + std::to_string(i + 1) + ": " + expected.text);
            HWND box = OwnedDialog();
            // Fatal, as there is nothing to read or answer without the box.
            ASSERT_NE(box, nullptr);
            const MessageBoxView view = ReadMessageBox(box);
            EXPECT_EQ(view.caption, expected.caption) << "message box: caption";
            EXPECT_EQ(view.text, expected.text) << "message box: text";
            const std::vector<std::string> buttons = expected.question
                                                         ? std::vector<std::string>{"OK", "Cancel"}
                                                         : std::vector<std::string>{"OK"};
            EXPECT_EQ(view.buttons, buttons) << "message box: buttons";
            EXPECT_STREQ(ToString(view.icon), ToString(expected.icon)) << "message box: icon";
            // Read before the box is answered, because the run goes on at once after that and
            // changes the labels.
            EXPECT_EQ(WindowText(GetDlgItem(main_, 1003)), expected.archiveLabel)
                << "archive value label while the box is open";
            EXPECT_EQ(WindowText(GetDlgItem(main_, 1005)), expected.fileLabel)
                << "file value label while the box is open";
            Give(expected.answer, box);
            // Makes sure that the next wait finds the next box and not this one while it is
            // closing.
            ASSERT_TRUE(DialogProgram::WaitUntilGone(box))
                << "message box did not close on " << ToString(expected.answer);
        }

        // The window is idle again once it answers a sent message.
        EXPECT_EQ(SendMessageA(main_, WM_GETTEXTLENGTH, 0, 0), 13) << "main window: caption";
        EXPECT_TRUE(DialogProgram::WaitUntilEnabled(main_))
            << "main window: disabled after the run";
        EXPECT_EQ(WindowText(GetDlgItem(main_, 1003)), "") << "archive value label after the run";
        EXPECT_EQ(WindowText(GetDlgItem(main_, 1005)), "") << "file value label after the run";

        const Bytes fat = ReadFile((window / "fifa.fat").string());
        const Bytes expectedFat = ReadFile((console / "fifa.fat").string());
        // Compared as a whole and reported by size, so that a difference does not print every byte
        // of both files.
        EXPECT_TRUE(fat == expectedFat) << "fifa.fat differs from zelvor-cli's: " << fat.size()
                                        << " bytes against " << expectedFat.size();
        // Equal files could still both be wrong, so the layout and the number of records are
        // checked on their own.
        const FatImage image = ReadFatImage(fat);
        EXPECT_TRUE(image.wellFormed) << "fifa.fat: layout";
        EXPECT_EQ(image.records.size(), run.recordCount) << "fifa.fat: record count";
        // Last, the console program's check command judges the window's file in the window's
        // folder, with the same answer to duplicates; 0 means that it agrees.
        EXPECT_EQ(
            RunConsoleProgram(kCli, std::string("check --on-duplicate=") + run.cliAnswer, window),
            0)
            << "zelvor-cli check: the window's fifa.fat is not what a run would write";
        fs::remove_all(console);
    }
}

}  // namespace

}  // namespace zelvor
