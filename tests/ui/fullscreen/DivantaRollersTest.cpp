// The full-screen interface's rollers, its navigation roller with the search sub-rollers, the
// on-screen search keyboard and the move of the focus between screens by direction.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/HalvoraTest.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaEntryObject.h"
#include "ui/fullscreen/DivantaKeyboard.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaNavigationRoller.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"

namespace fs = std::filesystem;

namespace {

// Action numbers as the rollers and the keyboard receive them. The tests also pass 3 for up and 4
// for down as plain numbers.
constexpr int kRollerActionLeft = 1;
constexpr int kRollerActionRight = 2;
// The parameter is the wheel's delta, 120 for one notch, and its sign gives the direction.
constexpr int kRollerActionWheel = 12;
// The parameter is the code of the real key that was pressed.
constexpr int kRollerActionTyped = 22;

// A roller of fixed captions that records what reaches it.
class CCaptionRoller final : public CDivantaRoller {
public:
    CCaptionRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent, std::vector<CWString> astrCaptions)
        : CDivantaRoller(pTheme, pParent, 0), m_astrCaptions(std::move(astrCaptions))
    {
    }

    int m_nBuilds = 0;
    std::vector<CWString> m_astrFocused;
    std::vector<CWString> m_astrExecuted;
    int m_nChildrenClosed = 0;

    // Called on the parent when a sub-roller gives the focus back.
    void OnChildClosed(CDivantaRoller* /*pChild*/) override { ++m_nChildrenClosed; }

protected:
    // Supplies only the captions, with their index as the entry's kind. The base class puts Back
    // and the blank in front when they are asked for, so the selection of 0 given here then ends
    // up at index 2.
    void BuildEntries(CDivantaRollerItems& aEntries, int& nSelected) override
    {
        ++m_nBuilds;
        for (size_t i = 0; i < m_astrCaptions.size(); ++i)
            aEntries.push_back(std::make_unique<CDivantaRollerItem>(int(i), m_astrCaptions[i]));
        nSelected = 0;
    }
    // Records each entry that gains the focus.
    void OnEntryFocused(CDivantaRollerItem& entry) override { m_astrFocused.push_back(entry.m_strCaption); }
    // Keeps a record instead of acting, so a test can tell an executed entry from an action that
    // was merely handled.
    void ExecuteEntry(CDivantaRollerItem& entry) override { m_astrExecuted.push_back(entry.m_strCaption); }

private:
    std::vector<CWString> m_astrCaptions;
};

// Gives each test a theme without a window and a state that starts at home. The rollers, keyboard,
// list and screen stack under test belong to the theme or point to it.
class DivantaRollersTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_spTheme = std::make_unique<CDivantaTheme>(nullptr);
        GetDivantaStateHolder().GetCurrent(true);
        GetDivantaState().BindWindow(m_spTheme.get());
        (void)m_spTheme->GetLayout().CreateFonts();
    }
    void TearDown() override
    {
        m_spTheme.reset();
        GetDivantaState().BindWindow(nullptr);
        // Levels opened by a test, such as a search, must not be there when the next one starts.
        GetDivantaStateHolder().GetCurrent(true);
        CHalvoraTest::TearDown();
    }

    CWString Caption(const CDivantaRoller& roller) const { return roller.GetCurrentCaption(); }

    // The stream is a temporary and closes at the end of its statement, so the file is complete
    // when the path is returned.
    fs::path WriteKeyboards(const std::string& strName, const std::string& strText) const
    {
        const fs::path path = HomePath() / strName;
        std::ofstream(path) << strText;
        return path;
    }

    // Each key shows a capital and types the small letter: a count of 2 gives A typing "a" and B
    // typing "b". Counts above 26 would run past the letters.
    static std::string LetterKeys(int nCount)
    {
        std::string strKeys;
        for (int i = 0; i < nCount; ++i)
            strKeys += std::string("<Key Display=\"") + char('A' + i) + "\" Action=\"Output: " + char('a' + i) + "\"/>";
        return strKeys;
    }

    std::unique_ptr<CDivantaTheme> m_spTheme;
};

TEST_F(DivantaRollersTest, StepsWrapOnlyAfterAPauseAndTheWheelMovesAgainstItsSign)
{
    CCaptionRoller roller(m_spTheme.get(), nullptr, {u"A", u"B", u"C"});
    // Update has to come first: it gives the roller its rectangle and builds the entries that the
    // steps move through.
    ASSERT_EQ(1, roller.Update(VXRect(0, 0, 900, 40), 1, 1, 1));
    ASSERT_EQ(3, roller.GetEntryCount());
    // The rows form one chain, each starting from the caption where the last one ended, so they
    // cannot be reordered. The pause is the time that passes before the action.
    const struct {
        int nAction;
        int nParam;
        uint64_t nPauseMs;
        const char16_t* pszExpected;
    } kSteps[] = {
        {kRollerActionRight, 0, 600, u"B"},    {kRollerActionRight, 0, 600, u"C"},
        {kRollerActionRight, 0, 600, u"A"},   // a slow step wraps
        {kRollerActionLeft, 0, 600, u"C"},    // both ways
        {kRollerActionRight, 0, 100, u"C"},   // a quick one stops at the end
        {kRollerActionWheel, 120, 600, u"B"}, // a positive delta moves left
        {kRollerActionWheel, -120, 600, u"C"},
    };
    for (const auto& step : kSteps) {
        Clock().Advance(step.nPauseMs);
        // The result is 1 even for the quick step that stays on C: stopping at the end still
        // counts as handled, so the action does not go on to anyone else.
        EXPECT_EQ(1, roller.HandleAction(step.nAction, step.nParam));
        EXPECT_EQ(CWString(step.pszExpected), Caption(roller))
            << "action " << step.nAction << " after " << step.nPauseMs << " ms";
    }
    EXPECT_EQ(0, roller.HandleAction(3, 0)) << "Up is not the roller's";
    EXPECT_EQ(1, roller.HandleAction(eDivantaActionActivate, 0));
    ASSERT_EQ(1U, roller.m_astrExecuted.size());
    EXPECT_EQ(CWString(u"C"), roller.m_astrExecuted[0]);
}

TEST_F(DivantaRollersTest, ASubRollerSkipsBackAndTheBlankAndRestingOnBackGivesTheFocusBack)
{
    CCaptionRoller parent(m_spTheme.get(), nullptr, {u"P"});
    ASSERT_EQ(1, parent.Update(VXRect(0, 0, 900, 40), 1, 1, 1));
    CCaptionRoller sub(m_spTheme.get(), &parent, {u"One", u"Two", u"Three"});
    // Must be set before Update, which is where the entries are built.
    sub.m_bHasBackEntries = 1;
    ASSERT_EQ(1, sub.Update(VXRect(0, 50, 900, 90), 1, 1, 1));
    // The order is Back, the blank, One, Two, Three, so the real entries have the indexes 2 to 4.
    ASSERT_EQ(5, sub.GetEntryCount());
    EXPECT_EQ(kDivantaRollerBackId, sub.GetEntry(0)->m_nKind);
    EXPECT_EQ(kDivantaRollerBlankId, sub.GetEntry(1)->m_nKind);
    EXPECT_EQ(2, sub.GetSelectedIndex()) << "the first real entry is current";
    ASSERT_EQ(1, sub.ActivateScreen());

    Clock().Advance(600);
    (void)sub.SetSelection(4);
    Clock().Advance(600);
    (void)sub.HandleAction(kRollerActionRight, 0);
    EXPECT_EQ(2, sub.GetSelectedIndex()) << "a wrap from the last entry skips Back and the blank";
    Clock().Advance(600);
    (void)sub.HandleAction(kRollerActionLeft, 0);
    EXPECT_EQ(0, sub.GetSelectedIndex()) << "left from the first real entry skips the blank";

    // No time has passed since the step onto Back, so this frame must not close the sub-roller
    // yet.
    sub.OnFrame();
    EXPECT_TRUE(sub.IsShown()) << "not before the rest";
    // The rest is measured on the test's clock and acted on in OnFrame, so both the time and a
    // further frame are needed.
    Clock().Advance(351);
    sub.OnFrame();
    EXPECT_TRUE(parent.IsShown()) << "resting on Back gives the parent the focus";
    EXPECT_EQ(1, parent.m_nChildrenClosed);

    // Enter on the blank does the same.
    ASSERT_EQ(1, sub.ActivateScreen());
    (void)sub.SetSelection(1);
    // The blank handles Enter itself and returns 1 without reaching ExecuteEntry, which is why the
    // record below stays empty.
    EXPECT_EQ(1, sub.HandleAction(eDivantaActionActivate, 0));
    EXPECT_TRUE(parent.IsShown());
    EXPECT_TRUE(sub.m_astrExecuted.empty());
}

TEST_F(DivantaRollersTest, AHiddenRollerBuildsNothingAndTheCurrentEntryIsCentredOrAtAQuarter)
{
    CCaptionRoller roller(m_spTheme.get(), nullptr, {u"Alpha", u"Beta", u"Gamma"});
    (void)roller.Update(VXRect(), 1, 1, 1);
    EXPECT_EQ(0, roller.m_nBuilds) << "an empty rectangle without a parent builds no entries";
    const VXRect rc(100, 0, 1100, 40);
    (void)roller.Update(rc, 1, 1, 1);
    EXPECT_EQ(1, roller.m_nBuilds);
    const VXRect rcCurrent = roller.GetEntry(0)->m_rect;
    // The rectangle runs from 100 to 1100, so its middle is 600 and the entry starts half its own
    // width to the left of that.
    EXPECT_EQ(100 + 1000 / 2 - roller.MeasureEntry(0) / 2, rcCurrent.left) << "centred";
    // The gap is a share of the roller's width: 0.0025 * 1000 is 2.5, cut to 2 pixels.
    EXPECT_EQ(roller.GetEntry(1)->m_rect.left, rcCurrent.right + int(0.0025 * 1000));
    // The flag changes only where entries are placed, so a new layout is enough and no entries
    // have to be rebuilt.
    roller.m_bLeftAnchored = 1;
    roller.Relayout();
    // At 350 it is the entry's left edge that stands on the quarter, not its middle.
    EXPECT_EQ(100 + 1000 / 4, roller.GetEntry(0)->m_rect.left);
}

// Each entry is drawn by its list item where the roller laid it out, and follows it there when
// the roller steps on.
TEST_F(DivantaRollersTest, EachEntryIsDrawnByItsListItemWhereTheRollerLaidItOut)
{
    // The frame is ten pixels taller than the roller both above and below, which leaves room for
    // stray drawing to be seen.
    const VXRect rc(0, 10, 600, 50);
    VXPaintImage frame;
    ASSERT_TRUE(frame.SetSize(600, 60));
    // After the frames of the time: whether every placed entry shows pixels, and the pixels
    // drawn where no entry lies.
    const auto DrawnFor = [&](CDivantaRoller& roller, int nMs) {
        // Both ends count: 300 ms gives seven frames of 50 ms and 800 ms gives seventeen.
        for (int i = 0; i <= nMs / 50; ++i) {
            Clock().Advance(50);
            // Clearing before each frame leaves only the last one to be counted, after the
            // movement has had its time.
            frame.Clear();
            roller.Draw(frame.GetDC());
        }
        // GDI may still hold drawing calls back, so they are flushed before the bits are read
        // directly.
        GdiFlush();
        std::vector<int> anInside(size_t(roller.GetEntryCount()), 0);
        int nOutside = 0;
        for (int y = 0; y < 60; ++y)
            for (int x = 0; x < 600; ++x) {
                // The top byte is the alpha; zero means nothing was drawn on this pixel.
                if ((frame.GetBits()[y * 600 + x] >> 24) == 0)
                    continue;
                int nEntry = -1;
                for (int i = 0; i < roller.GetEntryCount(); ++i)
                    if (VXRect::PtInRect(&roller.GetEntry(i)->m_rect, x, y))
                        nEntry = i;
                ++(nEntry >= 0 ? anInside[size_t(nEntry)] : nOutside);
            }
        bool bAllShown = true;
        for (int i = 0; i < roller.GetEntryCount(); ++i) {
            VXRect rcShown;
            const VXRect& rcEntry = roller.GetEntry(i)->m_rect;
            // Only entries with more than half their width inside the roller have to show pixels;
            // one cut off at the edge may have no text left in view.
            if (VXRect::IntersectRect(&rcEntry, &rc, &rcShown) && rcShown.Width() > rcEntry.Width() / 2)
                bAllShown = bAllShown && anInside[size_t(i)] > 0;
        }
        return std::make_pair(bAllShown, nOutside);
    };
    CCaptionRoller roller(m_spTheme.get(), nullptr, {u"Alpha", u"Beta", u"Gamma", u"Delta"});
    (void)roller.Update(rc, 1, 1, 1);
    ASSERT_EQ(1, roller.ActivateScreen());
    // The pair reads: every entry that should show does, and no pixel lies outside the entries.
    EXPECT_EQ(std::make_pair(true, 0), DrawnFor(roller, 300));
    (void)roller.HandleAction(kRollerActionRight, 0);
    EXPECT_EQ(1, roller.GetSelectedIndex());
    // Without the time for the move, the items could still be on their way and draw outside their
    // new rectangles.
    EXPECT_EQ(std::make_pair(true, 0), DrawnFor(roller, 800)) << "moved with the layout";

    // A long roller whose current entry lies far along, with the first entry off the screen.
    std::vector<CWString> astrMonths;
    for (const char16_t* psz : {u"January", u"February", u"March", u"April", u"May", u"June", u"July", u"August",
                                u"September", u"October", u"November", u"December"})
        astrMonths.emplace_back(psz);
    CCaptionRoller monthRoller(m_spTheme.get(), nullptr, astrMonths);
    (void)monthRoller.Update(rc, 1, 1, 1);
    ASSERT_EQ(1, monthRoller.ActivateScreen());
    (void)monthRoller.SetSelection(6);
    // An empty rectangle would make the check below pass without looking at the current entry.
    ASSERT_FALSE(monthRoller.GetEntry(6)->m_rect.IsRectEmpty());
    EXPECT_EQ(std::make_pair(true, 0), DrawnFor(monthRoller, 800)) << "the entries are drawn shifted";
}

TEST_F(DivantaRollersTest, EntriesAwayFromTheFocusAreSeenThroughAtAQuarter)
{
    // Over a teal backdrop, as the skin's, in the list text colour (black without a skin). The
    // roller does not have the focus, so its other entries stand at a quarter: three quarters
    // of the backdrop show through their text, which neither vanishes nor turns solid.
    constexpr uint32_t kTeal = 0xFF008080;
    const VXRect rc(0, 10, 600, 50);
    VXPaintImage frame;
    ASSERT_TRUE(frame.SetSize(600, 60));
    CCaptionRoller roller(m_spTheme.get(), nullptr, {u"Alpha", u"Beta", u"Gamma"});
    (void)roller.Update(rc, 1, 1, 1);
    ASSERT_FALSE(roller.IsActive());
    // Seventeen frames of 50 ms let a fade come to its end before the colour is measured.
    for (int i = 0; i <= 16; ++i) {
        Clock().Advance(50);
        // Drawing still pending from the last frame must land before the bits are overwritten, or
        // it would end up on the new backdrop.
        GdiFlush();
        // Text that lets the backdrop through would grow darker with each frame if it were drawn
        // over itself, so every frame starts from plain teal.
        std::fill_n(frame.GetBits(), 600 * 60, kTeal);
        roller.Draw(frame.GetDC());
    }
    GdiFlush();
    // Returns the lowest green value inside an entry, with the entry's rectangle cut to the frame
    // so that no bit outside it is read. Black text pulls the teal's green of 0x80 down by as much
    // as it covers.
    const auto DarkestGreen = [&](int nEntry) {
        const VXRect& rcEntry = roller.GetEntry(nEntry)->m_rect;
        int nDarkest = 255;
        for (int y = std::max(0, int(rcEntry.top)); y < std::min(60, int(rcEntry.bottom)); ++y)
            for (int x = std::max(0, int(rcEntry.left)); x < std::min(600, int(rcEntry.right)); ++x)
                nDarkest = std::min(nDarkest, int((frame.GetBits()[y * 600 + x] >> 8) & 0xFF));
        return nDarkest;
    };
    ASSERT_EQ(0, roller.GetSelectedIndex());
    // Entry 0 is the current one and is left out.
    for (int nEntry : {1, 2}) {
        // Three quarters of 128 is 96, less 2 for rounding: 94 or more means the text lets the
        // backdrop through. The next check asks for less than 112, so that the text is still
        // visible.
        EXPECT_GE(DarkestGreen(nEntry), 0x80 * 3 / 4 - 2) << "entry " << nEntry << " is drawn solid";
        EXPECT_LT(DarkestGreen(nEntry), 0x80 - 16) << "entry " << nEntry << " does not show";
    }
}

TEST_F(DivantaRollersTest, TheKeyboardLaysItsKeysInColumnsAndTypesFromKeysAndRealKeys)
{
    CDivantaSearchKeyboard& keyboard = m_spTheme->GetSearchKeyboard();
    const std::string strHead = "<?xml version=\"1.0\"?><Keyboards version=\"1\">";
    // The two pages point at each other: input on Letters leads to Digits, and a space on Digits
    // leads back. The checks below rely on both switches.
    const fs::path letters = WriteKeyboards(
        "Letters.xml",
        strHead + "<Keyboard Name=\"Letters\" SwitchAfterInput=\"Digits\">" + LetterKeys(26) +
            "</Keyboard><Keyboard Name=\"Digits\" SwitchAfterSpace=\"Letters\">"
            "<Key Display=\"1\" Action=\"Output: 1\"/><Key Display=\"Space\" Action=\"Output: [Space]\"/>"
            "<Key Display=\"=\" Action=\"Output: =\"/></Keyboard></Keyboards>");
    ASSERT_TRUE(keyboard.LoadKeyboards(CWString::FromUtf8(letters.string())));
    ASSERT_EQ(1, keyboard.Layout(0, VXRect(0, 0, 1200, 400)));
    EXPECT_EQ(27U, keyboard.GetKeys().size()) << "26 keys and Backspace";
    // The division is a whole-number one: 33 / 4 gives 8.
    EXPECT_EQ(8, keyboard.GetColumns()) << "(26 + 7) / 4 columns";
    // Backspace is added after the file's own keys, so it is always the last one, and its code is
    // the character 8.
    EXPECT_EQ(8, keyboard.GetKeys().back().nCode);
    (void)keyboard.Layout(0, VXRect(0, 0, 5, 400));
    EXPECT_EQ(1, keyboard.GetColumns()) << "too narrow for a W still gives one column";
    (void)keyboard.Layout(0, VXRect(0, 0, 1200, 400));

    // The arrows move between keys: down a row is eight keys on; Enter types the key.
    EXPECT_EQ(1, keyboard.HandleAction(kRollerActionRight, 0));
    EXPECT_EQ(1, keyboard.HandleAction(4, 0));
    // Right goes from key 0 to 1, and down adds the eight columns: 1 + 8 = 9. Up takes them off
    // again and lands on B.
    EXPECT_EQ(9, keyboard.GetSelection());
    EXPECT_EQ(1, keyboard.HandleAction(3, 0));
    EXPECT_EQ(1, keyboard.GetSelection());
    EXPECT_EQ(1, keyboard.HandleAction(eDivantaActionActivate, 0));
    EXPECT_EQ(CWString(u"b"), keyboard.GetText());
    EXPECT_EQ(CWString(u"Digits"), keyboard.GetPage()->GetName()) << "typing on the keys switches after input";

    // Real keys never switch; Shift is not held, so letters are small.
    (void)keyboard.GetPage()->SelectKeyboard(u"Letters", true, false);
    EXPECT_EQ(1, keyboard.HandleAction(kRollerActionTyped, 'X'));
    // The page showing is Letters, which has no key for 7: real keys type whether or not the page
    // offers them.
    EXPECT_EQ(1, keyboard.HandleAction(kRollerActionTyped, '7'));
    EXPECT_EQ(0, keyboard.HandleAction(kRollerActionTyped, 0x70)) << "F1 is the list's";
    EXPECT_EQ(CWString(u"bx7"), keyboard.GetText());
    EXPECT_EQ(CWString(u"Letters"), keyboard.GetPage()->GetName());

    // Backspace: the real key keeps a trailing "=", the on-screen key takes it.
    keyboard.SetText(u"a=");
    EXPECT_EQ(1, keyboard.HandleAction(kRollerActionTyped, 8));
    EXPECT_EQ(CWString(u"a="), keyboard.GetText());
    // The index is worked out anew for each press, because the page may have switched in between:
    // Letters has 27 keys and Digits only 4.
    const auto PressBackspace = [&keyboard] {
        (void)keyboard.SetSelection(int(keyboard.GetKeys().size()) - 1);
        return keyboard.HandleAction(eDivantaActionActivate, 0);
    };
    // The page is still Letters here, since the real keys did not switch it; the on-screen
    // Backspace counts as input and does.
    EXPECT_EQ(1, PressBackspace());
    EXPECT_EQ(CWString(u"a"), keyboard.GetText());
    EXPECT_EQ(CWString(u"Digits"), keyboard.GetPage()->GetName()) << "after input on the keys";
    EXPECT_EQ(1, PressBackspace());
    EXPECT_EQ(CWString(), keyboard.GetText());
    EXPECT_EQ(CWString(u"Letters"), keyboard.GetPage()->GetName()) << "an empty text counts as after a space";

    // The chooser lists the top-level keyboards, and choosing one shows its keys.
    CDivantaKeyboardChooser& chooser = keyboard.GetChooser();
    ASSERT_EQ(2, chooser.GetEntryCount());
    EXPECT_EQ(CWString(u"Letters"), chooser.GetCurrentCaption());
    (void)chooser.SetSelection(1);
    // Moving the chooser's selection is enough to show the page, without Enter: three keys from
    // the file and Backspace.
    EXPECT_EQ(4U, keyboard.GetKeys().size());
}

TEST_F(DivantaRollersTest, AMissingOrForeignKeyboardsFileShowsOnlyBackspace)
{
    CDivantaSearchKeyboard& keyboard = m_spTheme->GetSearchKeyboard();
    // A null text means that the file is never written. The others are a foreign version, cut-off
    // XML and a keyboard without keys.
    const struct {
        const char* pszName;
        const char* pszText;
    } kFiles[] = {
        {"Missing.xml", nullptr},
        {"Version2.xml", "<Keyboards version=\"2\"><Keyboard Name=\"A\"><Key Display=\"A\"/></Keyboard></Keyboards>"},
        {"Broken.xml", "<Keyboards version=\"1\"><Keyboard"},
        {"Empty.xml", "<Keyboards version=\"1\"><Keyboard Name=\"A\"/></Keyboards>"},
    };
    for (const auto& file : kFiles) {
        const fs::path path = file.pszText ? WriteKeyboards(file.pszName, file.pszText) : HomePath() / file.pszName;
        (void)keyboard.LoadKeyboards(CWString::FromUtf8(path.string()));
        // The same keyboard takes all four files in turn, so a failed load must not leave keys
        // from an earlier one behind.
        ASSERT_EQ(1, keyboard.Layout(1, VXRect(0, 0, 800, 300))) << file.pszName;
        ASSERT_EQ(1U, keyboard.GetKeys().size()) << file.pszName;
        EXPECT_EQ(8, keyboard.GetKeys()[0].nCode);
        // There is no page to switch to, which must give 0 and not fail.
        EXPECT_EQ(0, keyboard.ApplyAutoSwitch());
        // Enter presses Backspace on a text that is already empty; the key still counts as
        // handled.
        EXPECT_EQ(1, keyboard.HandleAction(eDivantaActionActivate, 0)) << file.pszName;
    }
}

TEST_F(DivantaRollersTest, TheSearchTextEscapesTheTypedValueAndAddsTheMediaType)
{
    // Without a field the value stands alone. With one it is quoted, and a quote or closing
    // bracket inside it gets a slash in front: a]b becomes a/]b. The media type follows after a
    // space, which is there even when the value is empty.
    const struct {
        const char16_t* pszValue;
        const char16_t* pszField;
        const char16_t* pszMediaType;
        const char16_t* pszExpected;
    } kCases[] = {
        {u"blue", u"", u"", u"blue"},
        {u"blue", u"Album", u"", u"[Album]=\"blue\""},
        {u"say \"hi\"", u"Name", u"", u"[Name]=\"say /\"hi/\"\""},
        {u"a]b", u"Artist", u"Audio", u"[Artist]=\"a/]b\" [Media Type]=[Audio]"},
        {u"", u"", u"Image", u" [Media Type]=[Image]"},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(CWString(c.pszExpected),
                  CDivantaSearchKeyboard::MakeSearchText(c.pszValue, c.pszField, c.pszMediaType))
            << CWString(c.pszValue).ToUtf8();
}

TEST_F(DivantaRollersTest, TheNavigationRollerOffersTheSearchFieldsAndTheyChangeTheSearchAtOnce)
{
    CDivantaNavigationRoller& roller = m_spTheme->GetNavigationRoller();
    const VXRect rcStrip(0, 700, 1280, 780);
    (void)roller.PlaceIn(rcStrip, 1, 1, 1);
    ASSERT_EQ(1, roller.GetEntryCount()) << "home has no Back, only its location";
    EXPECT_EQ(eDivantaNavLocation, roller.GetCurrentEntry()->m_nKind);
    EXPECT_TRUE(roller.SubRollerById(eDivantaNavSearchFields)->GetRect().IsRectEmpty());

    // Up sends End to the list above once in 500 ms, and leaves the move of the focus to the stack.
    CDivantaMenuList& list = m_spTheme->GetMenuList();
    // The list needs a rectangle before it can take the End that the roller sends it.
    ASSERT_EQ(1, list.Layout(VXRect(0, 100, 600, 600)));
    const int nLast = list.GetCount() - 1;
    // The list must be long enough for End to move the selection visibly away from the start.
    ASSERT_GT(nLast, 2);
    Clock().Advance(600);
    // The result stays 0 although the list has moved, so the caller still goes on to move the
    // focus.
    EXPECT_EQ(0, roller.HandleAction(3, 0));
    EXPECT_EQ(nLast, list.GetSelection());
    (void)list.SetSelection(0, true);
    // The selection was put back to 0 just before, so a second End would show at once.
    Clock().Advance(100);
    EXPECT_EQ(0, roller.HandleAction(3, 0));
    EXPECT_EQ(0, list.GetSelection()) << "a second Up within 500 ms";

    ASSERT_EQ(1, GetDivantaState().OpenSearch());
    EXPECT_EQ(0, GetDivantaState().OpenSearch()) << "already a search";
    CDivantaSearchKeyboard& keyboard = m_spTheme->GetSearchKeyboard();
    // Written in small letters on purpose: the roller finds the field in any case and shows it as
    // Artist, while the search text keeps the spelling given here.
    keyboard.m_strField = u"artist";
    (void)roller.PlaceIn(rcStrip, 1, 1, 1);
    // The entries are Back, the location and the search field, in that order.
    ASSERT_EQ(3, roller.GetEntryCount());
    EXPECT_EQ(eDivantaNavBack, roller.GetEntry(0)->m_nKind);
    EXPECT_EQ(CWString(u"Search: _"), roller.GetCurrentCaption()) << "the location is current";
    EXPECT_EQ(eDivantaNavMediaTypes, roller.GetCurrentEntry()->m_nKind) << "a search's location opens the media types";
    EXPECT_EQ(CWString(u"Artist"), roller.GetEntry(2)->m_strCaption) << "the field in any case";

    // Typing runs the search and names the level after what was typed.
    m_spTheme->GetLayout().GetSkinLayout().SetArea(u"NavigationRoller", rcStrip.left, rcStrip.top, rcStrip.right,
                                                   rcStrip.bottom);
    // Setting the text is enough to run the search; nothing else is called before the level's new
    // caption and path are read.
    keyboard.SetText(u"b");
    EXPECT_EQ(CWString(u"[artist]=\"b\""), GetDivantaCurrentItem().GetCaption(0)) << "the field as it stands";
    EXPECT_EQ(CWString(u"Search: b_"), GetDivantaCurrentItem().GetPath()[0]);
    // The search already ran when the text was set, and running it again for the same text returns
    // 0.
    EXPECT_EQ(0, keyboard.ApplySearch(0)) << "an unchanged search is not run again";

    // Onto the search field and into its roller: "Back", the blank, then the fields.
    ASSERT_EQ(1, roller.ActivateScreen());
    Clock().Advance(600);
    (void)roller.HandleAction(kRollerActionRight, 0);
    ASSERT_EQ(eDivantaNavSearchFields, roller.GetCurrentEntry()->m_nKind);
    CDivantaRoller* pFields = roller.SubRollerById(eDivantaNavSearchFields);
    ASSERT_NE(nullptr, pFields);
    EXPECT_FALSE(pFields->GetRect().IsRectEmpty()) << "the focused entry's sub-roller shows";
    // The sub-roller begins where the focused entry ends, so the two never overlap.
    EXPECT_GE(pFields->GetRect().left, roller.GetCurrentEntry()->m_rect.right);
    ASSERT_EQ(1, roller.HandleAction(eDivantaActionActivate, 0));
    ASSERT_TRUE(pFields->IsShown());
    // Starting on the blank leaves the field alone until the first step. From there one step right
    // reaches All Fields and the next reaches Name.
    EXPECT_EQ(1, pFields->GetSelectedIndex()) << "opened on the blank";
    for (const char16_t* pszField : {u"All Fields", u"Name"}) {
        Clock().Advance(600);
        (void)pFields->HandleAction(kRollerActionRight, 0);
        EXPECT_EQ(CWString(pszField), pFields->GetCurrentCaption());
    }
    // Stepping onto a field runs the search again with the typed text kept and only the field
    // replaced.
    EXPECT_EQ(CWString(u"[Name]=\"b\""), GetDivantaCurrentItem().GetCaption(0)) << "without Enter";
    Clock().Advance(600);
    (void)pFields->HandleAction(kRollerActionLeft, 0);
    EXPECT_EQ(CWString(u"b"), GetDivantaCurrentItem().GetCaption(0)) << "all fields";
}

TEST_F(DivantaRollersTest, TheFocusMovesToTheNearestScreenThatWay)
{
    CDivantaScreenStack& stack = m_spTheme->GetScreens();
    // Plain screens with nothing but a rectangle: the list at the left, the keys at its right, and
    // two full-width strips below them, one under the other.
    CDivantaScreen list(m_spTheme.get());
    CDivantaScreen keys(m_spTheme.get());
    CDivantaScreen roller(m_spTheme.get());
    CDivantaScreen far(m_spTheme.get());
    (void)list.SetRect(VXRect(0, 100, 600, 600));
    (void)keys.SetRect(VXRect(650, 100, 1200, 400));
    (void)roller.SetRect(VXRect(0, 650, 1280, 700));
    (void)far.SetRect(VXRect(0, 750, 1280, 790));
    // Down from the list, the roller is 50 pixels away and the other strip 150, so the roller
    // wins. Up from the roller, the list ends 50 pixels above and the keys 250. Nothing lies to
    // the left of the list, and a move of 0, 0 has no direction.
    const struct {
        IDivantaScreen* pFrom;
        int dx, dy;
        IDivantaScreen* pExpected;
    } kMoves[] = {
        {&list, 0, 1, &roller},  {&list, 1, 0, &keys},    {&keys, -1, 0, &list},
        {&roller, 0, -1, &list}, {&list, -1, 0, nullptr}, {&list, 0, 0, nullptr},
    };
    for (const auto& move : kMoves) {
        ASSERT_EQ(1, stack.Activate(move.pFrom));
        EXPECT_EQ(move.pExpected ? 1 : 0, stack.ActivateInDirection(move.dx, move.dy, POINT{-1, -1}));
        // A move that finds no screen returns 0 and leaves the focus where it was.
        EXPECT_EQ(move.pExpected ? move.pExpected : move.pFrom, stack.GetActive()) << move.dx << "," << move.dy;
    }
}

TEST_F(DivantaRollersTest, OnASearchLevelTheArrowsLeaveTheKeyboardForTheListAndTheListForTheRoller)
{
    ASSERT_EQ(1, GetDivantaState().OpenSearch());
    CDivantaMenuList& list = m_spTheme->GetMenuList();
    CDivantaSearchKeyboard& keyboard = m_spTheme->GetSearchKeyboard();
    CDivantaNavigationRoller& roller = m_spTheme->GetNavigationRoller();
    (void)list.Layout(VXRect(64, 100, 768, 680));
    (void)keyboard.Layout(1, VXRect(783, 120, 1260, 660));
    (void)roller.PlaceIn(VXRect(64, 690, 1216, 780), 1, 1, 1);
    // The keyboard's own rectangle is smaller than the one it was given, as the chooser takes the
    // top of it.
    EXPECT_GT(keyboard.GetRect().top, keyboard.GetChooser().GetRect().bottom) << "the keys start below the chooser";
    CDivantaScreenStack& stack = m_spTheme->GetScreens();
    ASSERT_EQ(1, stack.Activate(&keyboard));
    // The 0 tells the caller that the keyboard did not use the arrow. It does not move the focus
    // itself; the stack is asked for that next.
    EXPECT_EQ(0, keyboard.HandleAction(kRollerActionLeft, 0)) << "the first key leaves at the left";
    EXPECT_EQ(1, stack.ActivateInDirection(-1, 0, POINT{-1, -1}));
    EXPECT_EQ(&list, stack.GetActive());
    // The list gained the focus through the move before, so this step starts from it and finds the
    // roller directly below.
    EXPECT_EQ(1, stack.ActivateInDirection(0, 1, POINT{-1, -1}));
    EXPECT_EQ(&roller, stack.GetActive());
}

} // namespace
