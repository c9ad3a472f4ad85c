/*
 * Runs the dialog functions without a screen by installing responders that record each request and
 * return a prepared answer. A test sets the answer, calls a function such as AskForText,
 * ShowFileDialog or CMessageBoxDesc::Show, then checks both the result and the recorded request.
 * An empty responder stands for nobody answering, which must come out as a cancel. The busy
 * display tests need no responder, since they drive the display object directly. Recorded requests
 * pile up within a test, so a test that repeats calls either clears them or looks at the last one.
 */
#include <string>
#include <vector>

#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/MessageBoxDesc.h"
#include "ToolsTestSupport.h"

namespace {

class DialogsTest : public CToolsTest {
protected:
    void SetUp() override
    {
        CToolsTest::SetUp();
        // A fatal failure in SetUp keeps the test body from running, so the tests can count on the
        // helper being there.
        ASSERT_NE(nullptr, GetMessageBoxHelper());
    }
    void AnswerBoxes(SMessageBoxAnswer answer)
    {
        // The answer is captured by value, so changing the local answer afterwards has no effect
        // until AnswerBoxes is called again. The responder also writes to this fixture's vector
        // and can only be used while the fixture lives.
        SetMessageBoxResponder([this, answer](const SMessageBoxRequest& request) {
            m_aBoxes.push_back(request);
            return answer;
        });
    }
    void AnswerChoosers(SFileDialogAnswer answer)
    {
        // Works like AnswerBoxes, with the requests going to m_aChoosers.
        SetFileDialogResponder([this, answer](const SFileDialogRequest& request) {
            m_aChoosers.push_back(request);
            return answer;
        });
    }
    // Builds an answer with the chosen flag set. A cancelled answer has to be written out by hand.
    static SFileDialogAnswer Chosen(std::vector<std::u16string> astrPaths) { return {true, std::move(astrPaths)}; }

    // Grows by one for each box shown while a responder from AnswerBoxes is installed. Index 0 is
    // the newest request only after a clear.
    std::vector<SMessageBoxRequest> m_aBoxes;
    std::vector<SFileDialogRequest> m_aChoosers;
};

TEST_F(DialogsTest, AskForTextGivesTheEnteredTextOnlyWhenConfirmed)
{
    SMessageBoxAnswer answer;
    answer.m_nResult = IDOK;
    answer.m_strInput = u"My Playlist";
    AnswerBoxes(answer);
    CWString strText(u"before");
    EXPECT_EQ(IDOK, AskForText(strText, CWString(u"Name:"), CWString(u"New Playlist"), CWString(u"Playlist 1")));
    EXPECT_EQ(CWString(u"My Playlist"), strText);
    // Exactly one box may be shown for one question, and the prompt flag asks it for a text field.
    ASSERT_EQ(1u, m_aBoxes.size());
    EXPECT_TRUE(m_aBoxes[0].m_bPrompt);
    EXPECT_EQ(u"Name:", m_aBoxes[0].m_strText);
    EXPECT_EQ(u"New Playlist", m_aBoxes[0].m_strCaption);
    EXPECT_EQ(u"Playlist 1", m_aBoxes[0].m_strDefaultInput);

    answer.m_nResult = IDCANCEL;
    AnswerBoxes(answer);
    EXPECT_EQ(IDCANCEL, AskForText(strText, CWString(u"Name:"), CWString(u"Q"), CWString(u"x")));
    EXPECT_EQ(CWString(u"My Playlist"), strText) << "a cancel leaves the text";

    // Without a responder the default input is not taken as an answer: the call returns IDCANCEL
    // and strText stays as it was.
    SetMessageBoxResponder({});
    EXPECT_EQ(IDCANCEL, AskForText(strText, CWString(u"Name:"), CWString(u"Q"), CWString(u"x")))
        << "nobody typed: the box is cancelled";
    EXPECT_EQ(CWString(u"My Playlist"), strText);
}

TEST_F(DialogsTest, ShowFileDialogPassesTheRequestAndJoinsPaths)
{
    struct SCase {
        int nMode;
        std::vector<std::u16string> astrAnswer;
        const char16_t* pszExpected;
        const char* szWhy;
    };
    // The mode numbers are 0 for save, 1 for one file, 2 for a folder and 3 for several files.
    // With two paths in the answer, mode 3 gives "/m/a.mp3|/m/b.mp3", while mode 1 keeps only
    // "/m/a.mp3".
    const SCase kCases[] = {
        {1, {u"/m/a.mp3"}, u"/m/a.mp3", "open: one file"},
        {3, {u"/m/a.mp3", u"/m/b.mp3"}, u"/m/a.mp3|/m/b.mp3", "several files joined by |"},
        {1, {u"/m/a.mp3", u"/m/b.mp3"}, u"/m/a.mp3", "a single-file chooser gives one"},
        {2, {u"/m/Folder"}, u"/m/Folder", "folder form"},
        {0, {u"/m/out.znf"}, u"/m/out.znf", "save"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        // Cleared for each row so that the count of one and index 0 refer to this row's chooser.
        m_aChoosers.clear();
        AnswerChoosers(Chosen(c.astrAnswer));
        // strPath goes both ways: its text is the proposed file name, and the chosen path replaces
        // it.
        CWString strPath(u"proposed.znf");
        EXPECT_EQ(1, ShowFileDialog(c.nMode, strPath, CWString(u"Select Media File"), CWString(u"/m"),
                                    CWString(u"All Files (*.*)|*.*||"), nullptr, CWString(u"default.znf")));
        EXPECT_EQ(CWString(c.pszExpected), strPath);
        ASSERT_EQ(1u, m_aChoosers.size());
        // The number is compared with the enum value itself, so reordering EFileDialogMode would
        // break callers that pass plain numbers.
        EXPECT_EQ(c.nMode, static_cast<int>(m_aChoosers[0].m_eMode));
        EXPECT_EQ(u"Select Media File", m_aChoosers[0].m_strTitle);
        EXPECT_EQ(u"/m", m_aChoosers[0].m_strFolder);
        EXPECT_EQ(u"All Files (*.*)|*.*||", m_aChoosers[0].m_strFilter);
        // The text already in strPath reaches the chooser as the file name, not the "default.znf"
        // argument.
        EXPECT_EQ(u"proposed.znf", m_aChoosers[0].m_strFileName);
    }
}

TEST_F(DialogsTest, CancelledOrEmptyChoosersChangeNothing)
{
    struct SCase {
        bool bResponder;
        SFileDialogAnswer answer;
        const char* szWhy;
    };
    // A choice needs both the flag and a path that is not empty. The rows leave out the responder,
    // the flag, the path and the path's text in turn.
    const SCase kCases[] = {
        {false, {}, "no responder: cancelled"},
        {true, {false, {u"/m/a"}}, "the user cancelled"},
        {true, {true, {}}, "chosen but no path"},
        {true, {true, {u""}}, "an empty path is no choice"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        if (c.bResponder)
            AnswerChoosers(c.answer);
        else
            SetFileDialogResponder({});
        CWString strPath(u"keep");
        // ShowFileDialog reports a cancel as 0 and leaves strPath alone, while the two functions
        // below have only their empty return value to tell it.
        EXPECT_EQ(0, ShowFileDialog(1, strPath, CWString(u"T"), CWString(u"/m"), CWString(u"A (*.a)|*.a||")));
        EXPECT_EQ(CWString(u"keep"), strPath);
        EXPECT_EQ(CWString(), RunFileDialog(EFileDialogMode::Open, CWString(u"/m"), CWString(), CWString()));
        EXPECT_EQ(CWString(), BrowseForFolder(nullptr, CWString(u"Pick"), CWString(u"/m")));
    }
    // A mode number outside the known ones gives 0, the same result as a cancel.
    CWString strPath(u"keep");
    EXPECT_EQ(0, ShowFileDialog(7, strPath, CWString(u"T"), CWString(), CWString())) << "no such chooser";
}

TEST_F(DialogsTest, RunFileDialogSplitsTheProposedPathAndAddsTheExtension)
{
    // The proposed "/music/Library.xml" is split at its last slash into the folder "/music" and
    // the name "Library.xml". The chosen "/music/Export" has no extension, so ".xml" is added. The
    // extension is passed without its dot.
    AnswerChoosers(Chosen({u"/music/Export"}));
    EXPECT_EQ(CWString(u"/music/Export.xml"), RunFileDialog(EFileDialogMode::Save, CWString(u"/music/Library.xml"),
                                                            CWString(u"XML Files (*.xml)|*.xml|"), CWString(u"xml")));
    ASSERT_EQ(1u, m_aChoosers.size());
    EXPECT_EQ(EFileDialogMode::Save, m_aChoosers[0].m_eMode);
    EXPECT_EQ(u"/music", m_aChoosers[0].m_strFolder);
    EXPECT_EQ(u"Library.xml", m_aChoosers[0].m_strFileName);

    struct SCase {
        const char16_t* pszChosen;
        const char16_t* pszExpected;
        const char* szWhy;
    };
    // Only a dot inside the last path component, and not at its start, begins an extension. In
    // "/m.d/a" the dot comes before the last slash, so the result is "/m.d/a.xml".
    const SCase kCases[] = {
        {u"/m/a.txt", u"/m/a.txt", "an extension of its own is kept"},
        {u"/m.d/a", u"/m.d/a.xml", "a dot in a folder is no extension"},
        {u"/m/.hidden", u"/m/.hidden.xml", "a leading dot is no extension"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.szWhy);
        AnswerChoosers(Chosen({c.pszChosen}));
        EXPECT_EQ(CWString(c.pszExpected),
                  RunFileDialog(EFileDialogMode::Save, CWString(u"x"), CWString(), CWString(u"xml")));
    }
    // The extension is added for a save only. Adding it to an opened file would name a file other
    // than the one chosen.
    AnswerChoosers(Chosen({u"/m/a"}));
    EXPECT_EQ(CWString(u"/m/a"), RunFileDialog(EFileDialogMode::Open, CWString(u"/m"), CWString(), CWString(u"xml")))
        << "an opened file is taken as it is";
    // For Open the whole "/m" is taken as the folder. The last record is read because the earlier
    // calls' requests are still in the list.
    EXPECT_EQ(u"/m", m_aChoosers.back().m_strFolder);
}

TEST_F(DialogsTest, BrowseForFolderGivesTheChosenFolder)
{
    AnswerChoosers(Chosen({u"/home/u/Music"}));
    EXPECT_EQ(CWString(u"/home/u/Music"), BrowseForFolder(nullptr, CWString(u"Choose"), CWString(u"/home/u"), 1));
    ASSERT_EQ(1u, m_aChoosers.size());
    // The folder chooser goes through the same file dialog responder, told apart by its mode.
    EXPECT_EQ(EFileDialogMode::Folder, m_aChoosers[0].m_eMode);
    EXPECT_EQ(u"Choose", m_aChoosers[0].m_strTitle);
    EXPECT_EQ(u"/home/u", m_aChoosers[0].m_strFolder);
}

// Counts the calls, so a test can tell one notification from several.
class CCountingListener final : public IBusyCancelListener {
public:
    void OnBusyCancel() override { ++m_nCalls; }
    int m_nCalls = 0;
};

TEST_F(DialogsTest, BusyDisplayRecordsItsStateAndCancelCallsTheListener)
{
    // Declared before the display, so it is destroyed after it. The display is given only a plain
    // pointer to it.
    CCountingListener listener;
    std::unique_ptr<CBusyDisplay> spBusy = CreateBusyDisplay(nullptr, CWString(u"Deleting files"), 250, kBusyShowCancel,
                                                             &listener);
    ASSERT_NE(nullptr, spBusy);
    EXPECT_TRUE(spBusy->IsOpen());
    EXPECT_EQ(u"Deleting files", spBusy->GetText());
    EXPECT_EQ(250, spBusy->GetDelayMs());
    spBusy->SetText(u"Deleting a.mp3");
    spBusy->SetSubText(u"1 of 3");
    // 140 comes back as 100 and the later -5 as 0, so the stored percentage stays between 0 and
    // 100.
    spBusy->SetPercent(140);
    EXPECT_EQ(u"Deleting a.mp3", spBusy->GetText());
    EXPECT_EQ(u"1 of 3", spBusy->GetSubText());
    EXPECT_EQ(100, spBusy->GetPercent()) << "clamped";
    spBusy->SetPercent(-5);
    EXPECT_EQ(0, spBusy->GetPercent());

    EXPECT_FALSE(spBusy->IsCancelled());
    EXPECT_TRUE(spBusy->PressCancel());
    EXPECT_TRUE(spBusy->IsCancelled());
    EXPECT_EQ(1, listener.m_nCalls);
    // The second press still returns true, since the button is there, but the call count stays at
    // 1.
    EXPECT_TRUE(spBusy->PressCancel());
    EXPECT_EQ(1, listener.m_nCalls) << "the listener hears a cancel once";

    // Destroy closes the display but not the object, which spBusy still owns, so its state can
    // still be asked for.
    spBusy->Destroy(1);
    EXPECT_FALSE(spBusy->IsOpen());
}

TEST_F(DialogsTest, BusyDisplayWithoutCancelButtonCannotBeCancelled)
{
    CCountingListener listener;
    // The flags are 0, so there is no cancel button: a press returns false, sets no state and does
    // not reach the listener.
    auto spBusy = CreateBusyDisplay(nullptr, CWString(u"Please wait"), 500, 0, &listener);
    ASSERT_NE(nullptr, spBusy);
    EXPECT_FALSE(spBusy->PressCancel());
    EXPECT_FALSE(spBusy->IsCancelled());
    EXPECT_EQ(0, listener.m_nCalls);

    auto spClosed = CreateBusyDisplay(nullptr, CWString(u"Wait"), 0, kBusyShowCancel, &listener);
    // The cancel flag was given here, so it is the closing alone that makes the press fail.
    spClosed->Destroy(1);
    EXPECT_FALSE(spClosed->PressCancel()) << "a closed display has no button";
    EXPECT_EQ(0, listener.m_nCalls);

    // The listener is optional. Without one a press still succeeds and the cancelled state is
    // still recorded.
    auto spNoListener = CreateBusyDisplay(nullptr, CWString(u"Wait"), 0, kBusyShowCancel, nullptr);
    EXPECT_TRUE(spNoListener->PressCancel());
    EXPECT_TRUE(spNoListener->IsCancelled());
}

TEST_F(DialogsTest, MessageBoxDescResults)
{
    // One description is shown for all the rows below, so each Show must replace the result and
    // the timed-out state of the one before.
    CMessageBoxDesc desc;
    desc.SetCaption(CWString(u"File Exists"));
    desc.SetText(CWString(u"Replace it?"));
    desc.AddButton(CWString(u"Replace"));
    desc.AddButton(CWString(u"Skip"));
    desc.SetDefaultText(CWString(u"Skip"));
    desc.SetCancelText(CWString(u"Cancel"));
    desc.SetAutoClose(10000, CWString(u"Replace"));

    struct SCase {
        SMessageBoxAnswer answer;
        const char16_t* pszResult;
        bool bTimedOut;
        const char* szWhy;
    };
    // The rows get their answers by index below, so a moved row needs its assignment moved too.
    // "Nine" matches no button and gives the default "Skip". The last row answers "Skip" but is
    // marked as timed out, so the auto-close text "Replace" wins.
    SCase aCases[] = {
        {{}, u"Replace", false, "a pressed button"},
        {{}, u"Cancel", false, "closed: the cancel text"},
        {{}, u"Skip", false, "not a button: the default"},
        {{}, u"Replace", true, "self-closed: its answer"},
    };
    aCases[0].answer.m_strButton = u"Replace";
    aCases[1].answer.m_strButton = u"Cancel";
    aCases[2].answer.m_strButton = u"Nine";
    aCases[3].answer.m_strButton = u"Skip";
    aCases[3].answer.m_bTimedOut = true;
    for (const auto& c : aCases) {
        SCOPED_TRACE(c.szWhy);
        m_aBoxes.clear();
        AnswerBoxes(c.answer);
        EXPECT_EQ(CWString(c.pszResult), desc.Show());
        // GetResult and WasTimedOut keep what the last Show found, so a caller can ask after the
        // box has gone.
        EXPECT_EQ(CWString(c.pszResult), desc.GetResult());
        EXPECT_EQ(c.bTimedOut, desc.WasTimedOut());
        ASSERT_EQ(1u, m_aBoxes.size());
        EXPECT_EQ(u"File Exists", m_aBoxes[0].m_strCaption);
        EXPECT_EQ(10000, m_aBoxes[0].m_nTimeoutMs);
        // The cancel text is not listed among the buttons, although "Cancel" is accepted as an
        // answer.
        EXPECT_EQ((std::vector<std::u16string>{u"Replace", u"Skip"}), m_aBoxes[0].m_astrButtons);
    }
}

TEST_F(DialogsTest, MessageBoxDescPromptAndLimits)
{
    // No button is added, yet "OK" is accepted as the pressed one.
    CMessageBoxDesc desc;
    desc.SetText(CWString(u"Name:"));
    desc.SetInputPrompt(CWString(u"Untitled"));
    desc.SetCancelText(CWString(u"Cancel"));
    SMessageBoxAnswer answer;
    answer.m_strButton = u"OK";
    answer.m_strInput = u"Road Trip";
    AnswerBoxes(answer);
    EXPECT_EQ(CWString(u"OK"), desc.Show()) << "a box without buttons has OK";
    EXPECT_EQ(CWString(u"Road Trip"), desc.GetInputText());

    // The answer still carries "Road Trip", but a cancelled box drops it and GetInputText goes
    // back to the initial "Untitled".
    answer.m_strButton = u"Cancel";
    AnswerBoxes(answer);
    EXPECT_EQ(CWString(u"Cancel"), desc.Show());
    EXPECT_EQ(CWString(u"Untitled"), desc.GetInputText()) << "a closed box enters nothing";

    SetMessageBoxResponder({});
    EXPECT_EQ(CWString(u"Cancel"), desc.Show()) << "nobody typed: closed";

    CMessageBoxDesc plain;
    plain.AddButton(CWString(u"A"));
    // SetInputPrompt was not called on this box, so the text in the answer must not show up in
    // GetInputText.
    answer.m_strInput = u"ignored";
    answer.m_strButton = u"A";
    AnswerBoxes(answer);
    plain.Show();
    EXPECT_EQ(CWString(), plain.GetInputText()) << "no text field, no text";
    // SetAutoClose was not called either, so the timed-out mark is ignored and the pressed "A"
    // counts.
    answer.m_bTimedOut = true;
    AnswerBoxes(answer);
    EXPECT_EQ(CWString(u"A"), plain.Show());
    EXPECT_FALSE(plain.WasTimedOut()) << "a box without a self-close time cannot time out";

    CMessageBoxDesc many;
    for (int i = 0; i < CMessageBoxDesc::c_nMaxButtons; ++i)
        EXPECT_TRUE(many.AddButton(CWString::FormatNew(u"B%d", i)));
    // Past the limit AddButton returns false and the count below stays at c_nMaxButtons.
    EXPECT_FALSE(many.AddButton(CWString(u"one too many")));
    EXPECT_EQ(CMessageBoxDesc::c_nMaxButtons, many.GetButtonCount());
}

} // namespace
