// The guide's rules without its windows: the half hour "Set To Now" chooses, the status line and the recording
// status of a programme from the tuners and the recording actions.

#include <algorithm>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "media/tv/GuideLists.h"
#include "media/tv/GuideRows.h"
#include "media/tv/GuideWindow.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVTestSupport.h"
#include "platform/controls/CommonControls.h"
#include "platform/gdi/Drawing.h"
#include "platform/gdi/GdiObject.h"
#include "platform/window/Compositor.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "platform/window/WindowDC.h"
#include "system/window/MessagePump.h"

namespace {

// Checks the guide from its plain rules up to its real windows, over a library holding one channel
// and one film from 20:00 to 21:00 on 2026-12-17. Recording actions are described in minutes after
// 20:00, which makes their overlap with the film easy to read. The rule tests pass tuners, actions
// and the present time in as values, so they depend on no clock or device. The window tests create
// the guide inside a bare 900 x 500 top window and measure its columns or read back its pixels.
class GuideTest : public CTVLibraryTest {
protected:
    void SetUp() override
    {
        CTVLibraryTest::SetUp();
        ASSERT_TRUE(AddTVChannel(u"DTV 7 (7-1)", u"Seven", u"DVB-T"));
        m_pChannel = FindTVChannelRecord(u"DTV 7 (7-1)", u"DVB-T");
        ASSERT_TRUE(AddTVProgram(m_pChannel->GetKey(), 3600, u"Film", u"", nullptr, Local(2026, 12, 17, 20, 0)));
        // The record is found again through the file name that channel key and start time make
        // together, so both must be the same values as in the call that added it.
        m_pFilm = GetHVDB()->GetFileMap()->FindFileByFilename(
            GetTVProgramFileName(m_pChannel->GetKey(), Local(2026, 12, 17, 20, 0)), 0xFFFFFFFF);
        ASSERT_NE(m_pFilm, nullptr);
    }

    // Minutes count from 20:00 and carry into the hour: 90 gives 20 + 1 and 30, which is 21:30.
    // They must lie between 0 and 239, since neither a negative minute nor a change of day is
    // handled.
    CTVRecordingAction Action(int nRuleID, int nStartMinute, int nEndMinute, int nRecord = 1) const
    {
        CTVRecordingAction action;
        action.nRuleID = nRuleID;
        action.nChannelKey = m_pChannel->GetKey();
        action.start = Local(2026, 12, 17, 20 + nStartMinute / 60, nStartMinute % 60);
        action.end = Local(2026, 12, 17, 20 + nEndMinute / 60, nEndMinute % 60);
        action.nRecord = nRecord;
        return action;
    }

    CMediaFile* m_pChannel = nullptr;
    CMediaFile* m_pFilm = nullptr;
};

TEST_F(GuideTest, SetToNowChoosesTheHalfHourThatHasBegun)
{
    // One second before the half hour still belongs to 20:00, while 20:30 itself already opens the
    // next one.
    EXPECT_EQ(CTVGuideWnd::HalfHourOf(Local(2026, 12, 17, 20, 29, 59)).GetValue(),
              Local(2026, 12, 17, 20, 0).GetValue());
    EXPECT_EQ(CTVGuideWnd::HalfHourOf(Local(2026, 12, 17, 20, 30)).GetValue(), Local(2026, 12, 17, 20, 30).GetValue());
}

TEST_F(GuideTest, TheStatusLineTellsTheScansProgressOrTheLastLoad)
{
    EXPECT_EQ(CTVGuideWnd::ScanStatusText(3, 10),
              u"Loading program guide... (may take several minutes) (3 of 10 complete)");
    EXPECT_EQ(CTVGuideWnd::ScanStatusText(0, 0), u"Loading program guide... (may take several minutes)")
        << "before the first result file there is no count";
    // The text can be asked of a guide object whose window was never created, and a new library
    // has no refresh time.
    EXPECT_EQ(CTVGuideWnd().GetStatusText(), u"Program guide last refreshed: Never refreshed");
}

TEST_F(GuideTest, TheStatusComesFromTheTunersThenTheActionsThatCoverTheProgramme)
{
    // An action carries just the id of its rule. The rules are therefore added to the database
    // first, so that the status can look up whether the id belongs to a single programme or to a
    // subscription.
    CTVRecordingDatabase database;
    auto spSubscription = std::make_shared<CTVRecordingRule>();
    spSubscription->SetInt(u"Type", eRuleByName);
    const int nSubscription = database.AddRule(spSubscription);
    auto spSingle = std::make_shared<CTVRecordingRule>();
    spSingle->SetInt(u"Type", eRuleProgram);
    const int nSingle = database.AddRule(spSingle);
    // Ten minutes into the film, so a tuner recording its channel is recording the film.
    const CDateTime now = Local(2026, 12, 17, 20, 10);
    CTVStatus recording;
    recording.nState = eTVRecording;
    recording.strChannel = u"DTV 7 (7-1)";
    recording.strTunerInputType = u"DVB-T";

    // The film lasts 60 minutes. An action from 0 to 20 gives the first 20 minutes, and one from
    // 45 to 90 overlaps from 45 to 60, the last 15. From 56 to 90 just 4 minutes are left, which
    // counts as not scheduled. In the first case the recording tuner stands at index 1 and is
    // called tuner 2, as the text counts from one.
    const struct {
        std::vector<CTVStatus> aTuners;
        CTVRecordingActionArray aActions;
        const char16_t* pszText;
        const char16_t* pszIcon;
    } aCases[] = {
        {{CTVStatus(), recording}, {}, u"Currently recording with tuner 2.", u"TVNowRecording"},
        {{}, {Action(nSingle, 0, 60)}, u"Scheduled to be recorded.", u"TVRecord"},
        {{}, {Action(nSubscription, 0, 60)}, u"Scheduled to be recorded as part of a subscription.", u"TVSubscription"},
        {{},
         {Action(nSubscription, 0, 60, 0)},
         u"Part of a subscription, but the recording has been cancelled.",
         u"TVSubscriptionSkip"},
        {{}, {Action(nSingle, 0, 20)}, u"Scheduled to record the first 20 minutes.", u"TVRecordPartial"},
        {{}, {Action(nSubscription, 45, 90)}, u"Scheduled to record the last 15 minutes.", u"TVSubscriptionPartial"},
        // Four minutes are not enough to tell, and an action elsewhere in the day is passed over.
        {{}, {Action(nSingle, 56, 90), Action(nSingle, 90, 120)}, u"Not scheduled to be recorded.", u""},
    };
    for (const auto& testCase : aCases) {
        const STVProgramStatus status = GetTVProgramStatus(m_pFilm, false, testCase.aTuners, testCase.aActions,
                                                           database, now);
        EXPECT_EQ(status.strText, CWString(testCase.pszText));
        EXPECT_EQ(status.strIcon, CWString(testCase.pszIcon)) << CWString(testCase.pszText).ToUtf8();
    }
}

// The programme list's rows as the guide shows them: the time left out where it repeats the row above's, "Showing" and
// the start of a programme already on, the channel, the status from the actions, and the "To Be Recorded" filter.
TEST_F(GuideTest, TheProgrammeRowsShowTimesChannelsAndStatusAndTheFilterKeepsTheScheduled)
{
    // Nine is added after Seven but sorts before it by name, so rows in the order of adding would
    // fail the test.
    ASSERT_TRUE(AddTVChannel(u"DTV 9 (9-1)", u"Nine", u"DVB-T"));
    CMediaFile* pNine = FindTVChannelRecord(u"DTV 9 (9-1)", u"DVB-T");
    ASSERT_NE(pNine, nullptr);
    ASSERT_TRUE(AddTVProgram(m_pChannel->GetKey(), 1800, u"News", u"Today.", nullptr, Local(2026, 12, 17, 21, 0)));
    ASSERT_TRUE(AddTVProgram(pNine->GetKey(), 3600, u"Quiz", u"", nullptr, Local(2026, 12, 17, 21, 0)));
    CTVRecordingDatabase database;
    auto spSingle = std::make_shared<CTVRecordingRule>();
    spSingle->SetInt(u"Type", eRuleProgram);
    // Minutes 60 to 90 are 21:00 to 21:30, exactly the news. The action carries Seven's key, so
    // the quiz on Nine at the same hour stays unscheduled, and the film has ended when it begins.
    const CTVRecordingActionArray aActions{Action(database.AddRule(spSingle), 60, 90)};
    const std::vector<CTVStatus> aTuners;
    const CDateTime now = Local(2026, 12, 17, 20, 10);
    CMediaInfoArray programmes;
    // Adding 0.5 to a date value is half a day, so the window runs from 20:10 to 08:10. The film
    // began before it but is still on, and so belongs to the list.
    ASSERT_TRUE(GetTVPrograms(nullptr, programmes, now, CDateTime(now.GetValue() + 0.5), true));
    // The expected times are made by the function that formats times of day, so the test doesn't
    // depend on the form of the clock.
    CWString strEight;
    CWString strNine;
    GetTimeOfDayText(Local(2026, 12, 17, 20, 0), strEight);
    GetTimeOfDayText(Local(2026, 12, 17, 21, 0), strNine);

    CTVProgramRows::SOptions options;
    options.chosen = now;
    options.bChannelColumn = true;
    // The status column needs the same present time as the rows, or a programme could be showing
    // in one column and over in another.
    CTVProgramStatusRules rules(false, aTuners, aActions, database, now);
    CTVProgramRows rows;
    rows.Fill(programmes, options, &rules);
    ASSERT_EQ(rows.GetCount(), 3);
    ASSERT_EQ(rows.GetColumnCount(), 5);
    // The columns are time, channel, status, title and description. The news has an empty time
    // because the quiz above it starts at 21:00 too.
    const std::vector<std::vector<CWString>> aExpected{
        {u"Showing", u"Seven", u"Not scheduled to be recorded.", u"Film (started at " + strEight + u")", u""},
        // Programmes of one start in the order of their channels' names.
        {strNine, u"Nine", u"Not scheduled to be recorded.", u"Quiz", u""},
        {u"", u"Seven", u"Scheduled to be recorded.", u"News", u"Today."},
    };
    for (int nRow = 0; nRow < rows.GetCount(); ++nRow) {
        SCOPED_TRACE(nRow);
        for (int nColumn = 0; nColumn < rows.GetColumnCount(); ++nColumn)
            EXPECT_EQ(rows.GetText(nRow, nColumn), aExpected[static_cast<size_t>(nRow)][static_cast<size_t>(nColumn)])
                << "column " << nColumn;
    }
    EXPECT_EQ(rows.GetKey(0), m_pFilm->GetKey());
    // With three rows, row 3 is just past the end and answers -1 instead of a key.
    EXPECT_EQ(rows.GetKey(3), -1);

    // The same rows object is filled again and must drop its former rows. With the quiz filtered
    // out the news has no row above it, so its time is shown again. Without the channel column,
    // status and title move up to columns 1 and 2.
    options.bOnlyScheduled = true;
    options.bChannelColumn = false;
    rows.Fill(programmes, options, &rules);
    ASSERT_EQ(rows.GetCount(), 1);
    EXPECT_EQ(rows.GetText(0, 0), strNine);
    EXPECT_EQ(rows.GetText(0, 1), u"Scheduled to be recorded.");
    EXPECT_EQ(rows.GetText(0, 2), u"News");
}

// Each fill fits the programme list's columns to its width: time, channel and status keep the widths their texts
// measure, the programme and its description share the rest. Without the channel column (one channel chosen) the
// third column is the programme's, and it is scaled.
TEST_F(GuideTest, TheProgrammeListFitsItsColumnsKeepingTimeChannelAndStatus)
{
    // The guide is built from standard controls, whose window classes must be registered before it
    // is created.
    RegisterStandardControls();
    // At 120 wide letters, title and description are both wider than the share they can get in a
    // 900 pixel window. The comparison with the measured width further down needs this.
    const CWString strLong(std::u16string(120, u'w').c_str());
    ASSERT_TRUE(AddTVProgram(m_pChannel->GetKey(), 1800, u"Late Film " + strLong, u"About " + strLong, nullptr,
                             Local(2026, 12, 17, 21, 0)));
    const HWND hTop = ::CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 500, nullptr, nullptr,
                                        nullptr, nullptr);
    ASSERT_NE(hTop, nullptr);
    auto spGuide = MakeVXWnd<CTVGuideWnd>();
    ASSERT_TRUE(spGuide->CreateGuide(VXWndRef::FromHwnd(hTop)));
    ::SetWindowPos(spGuide->GetHwnd(), nullptr, 0, 0, 900, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    CTVProgramListCtrl& list = spGuide->GetProgramList();
    EXPECT_TRUE(list.IsFixedWidthColumn(2)) << "the channel column is shown before the first fill";

    // The column numbers in anFixed are those that keep their measured width. Without the channel
    // column the status moves from column 2 to column 1, and column 2 becomes the title.
    struct SCase {
        bool bOneChannel;
        int nColumns;
        std::vector<int> anFixed;
    };
    const SCase kCases[] = {{false, 5, {0, 1, 2}}, {true, 4, {0, 1}}};
    for (const SCase& c : kCases) {
        SCOPED_TRACE(c.bOneChannel ? "one channel" : "all channels");
        // The test's one channel is row 1. One of the two rows is selected and the other cleared,
        // so nothing is left of the case before.
        CTVChannelListCtrl& channels = spGuide->GetChannelList();
        // Rows: "All Channels", then the channels by name.
        (void)channels.SetItemState(0, c.bOneChannel ? 0 : LVIS_SELECTED, LVIS_SELECTED);
        (void)channels.SetItemState(1, c.bOneChannel ? LVIS_SELECTED : 0, LVIS_SELECTED);
        // Setting the time fills the list and fits its columns, so it has to come after the
        // selection that decides which columns there are.
        spGuide->SetChosenTime(Local(2026, 12, 17, 20, 0));
        ASSERT_EQ(list.GetColumnCount(), c.nColumns);
        // The loop starts one below the first column and ends one past the last, where the answer
        // must be false rather than a read outside the columns.
        for (int nColumn = -1; nColumn <= c.nColumns; ++nColumn)
            EXPECT_EQ(list.IsFixedWidthColumn(nColumn),
                      std::find(c.anFixed.begin(), c.anFixed.end(), nColumn) != c.anFixed.end())
                << "column " << nColumn;
        // The widths are kept here because measuring the columns further down overwrites them in
        // the list.
        std::vector<int> anFitted;
        int nSum = 0;
        for (int nColumn = 0; nColumn < c.nColumns; ++nColumn) {
            anFitted.push_back(list.GetColumnWidth(nColumn));
            nSum += anFitted.back();
        }
        int nBarWidth = 0;
        int nBarHeight = 0;
        list.GetScrollBarSizes(nBarWidth, nBarHeight);
        // The fitted widths add up to the client width less the vertical scroll bar and one pixel.
        EXPECT_EQ(nSum, list.GetClientRect().Width() - nBarWidth - 1) << "the last column fills the width";
        // The last column is left out, since it takes whatever width remains. Measuring sets the
        // width of the column in place, and the next case fits the list anew.
        for (int nColumn = 0; nColumn + 1 < c.nColumns; ++nColumn) {
            // The column alone, measured from its texts.
            (void)list.AutoSizeColumns(nColumn, nColumn, 0, -1);
            const int nMeasured = list.GetColumnWidth(nColumn);
            // A fixed column got exactly what its texts need. A scaled one got less, because its
            // long text does not fit.
            if (list.IsFixedWidthColumn(nColumn))
                EXPECT_EQ(anFitted[static_cast<size_t>(nColumn)], nMeasured) << "column " << nColumn;
            else
                EXPECT_LT(anFitted[static_cast<size_t>(nColumn)], nMeasured) << "column " << nColumn;
        }
    }
    // The guide goes first, while the window it lives in still exists.
    spGuide.reset();
    ::DestroyWindow(hTop);
}

// The guide takes the place of the page shown before it: whatever that page left on the screen
// is painted over, between the guide's controls too.
TEST_F(GuideTest, TheGuidePaintsItsWholeArea)
{
    RegisterStandardControls();
    const HWND hTop = ::CreateWindowExW(0, u"Static", u"", WS_POPUP | WS_VISIBLE, 0, 0, 900, 500, nullptr, nullptr,
                                        nullptr, nullptr);
    ASSERT_NE(hTop, nullptr);
    auto spGuide = MakeVXWnd<CTVGuideWnd>();
    ASSERT_TRUE(spGuide->CreateGuide(VXWndRef::FromHwnd(hTop)));
    ::SetWindowPos(spGuide->GetHwnd(), nullptr, 0, 0, 900, 500, SWP_NOZORDER | SWP_NOACTIVATE);
    ::UpdateWindow(hTop);
    // The guide's first painting must be finished before the colour is laid over it. A paint
    // message arriving later could cover the colour and hide a gap.
    PumpWindowMessages();
    // Red and blue are equal in this colour, so it reads 0xFF00FF whichever of the two comes first
    // in a pixel.
    constexpr COLORREF kRemains = RGB(255, 0, 255);
    // The colour goes onto the top window's own device context and covers the full 900 x 500, as
    // the remains of an earlier page would.
    const HDC hDC = ::GetDC(hTop);
    const RECT rcAll{0, 0, 900, 500};
    const HBRUSH hRemains = ::CreateSolidBrush(kRemains);
    ::FillRect(hDC, &rcAll, hRemains);
    ::DeleteObject(hRemains);
    ::ReleaseDC(hTop, hDC);
    ::RedrawWindow(spGuide->GetHwnd(), nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    // Painting that the redraw left in the message queue is done before the pixels are read.
    PumpWindowMessages();

    std::shared_ptr<CGdiSurface> spSurface = CCompositor::Get().SurfaceFor(hTop);
    ASSERT_TRUE(spSurface);
    int nLeft = 0;
    POINT ptFirst{-1, -1};
    {
        // The surface is locked while its pixels are read, and the block gives the lock back
        // before the windows are destroyed.
        std::lock_guard lock(spSurface->Mutex());
        // The scan goes row by row, so ptFirst is the leftmost gap of the topmost row that has
        // one. The mask drops the highest byte, which is not part of the colour. nLeft grows with
        // each pixel found, but the point is stored just for the first, while nLeft is still 0.
        for (int y = 0; y < 500; ++y)
            for (int x = 0; x < 900; ++x)
                if ((spSurface->GetPixel(x, y) & 0xFFFFFF) == 0xFF00FF && nLeft++ == 0)
                    ptFirst = {x, y};
    }
    EXPECT_EQ(nLeft, 0) << "the remains show through, first at " << ptFirst.x << "," << ptFirst.y;
    spGuide.reset();
    ::DestroyWindow(hTop);
}

} // namespace
