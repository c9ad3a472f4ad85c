/*
 * Builds, lays out, paints and runs the full-screen interface's button column and its row of nine
 * player controls. The column's Update throws the old button objects away and fills the list from
 * a plug-in, the home entries or the level's own set; LayOut then gives a button its rectangle, or
 * an empty one when it is not shown. Painting, hit testing and the video preview read those
 * rectangles, so they are right only after LayOut. Input comes in through HandleAction, which
 * moves the focus with SetSelection and hands the focused entry to the plug-in, the menu list or
 * DivantaExecuteItem. The flag for the transport buttons belongs to the whole program, and
 * UpdateControls relies on those buttons standing behind the toggle at the end of the list.
 */
#include "ui/fullscreen/DivantaButtons.h"

#include <algorithm>
#include <cmath>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/frame/FrameServices.h"
#include "core/NumberText.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/PlayerZone.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/LayoutRect.h"
#include "ui/fullscreen/DivantaEntries.h"
#include "ui/fullscreen/DivantaExecute.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuItem.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaPlugins.h"
#include "ui/fullscreen/DivantaState.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

// Action numbers, compared with m_nValue only together with the entry's kind, because a command or
// a screen action keeps its own number in the same field.
constexpr int kButtonHome = 21;
constexpr int kButtonBack = 15;
constexpr int kButtonSavePlaylist = 23;
constexpr int kButtonViews = 28;
constexpr int kButtonPlayingNow = 29;
constexpr int kButtonDeletePlaylist = 31;
// From here to kDiscCommand the numbers are program commands, a separate range from the action
// numbers above.
constexpr int kClearPlayingNow = 25014;
constexpr int kPlayPause = 10000;
constexpr int kStop = 10002;
constexpr int kNext = 10003;
constexpr int kPrevious = 10004;
constexpr int kShuffle = 10005;
constexpr int kZoneSelect = 10011;
constexpr int kMute = 10017;
constexpr int kVolumeUp = 10018;
constexpr int kVolumeDown = 10019;
constexpr int kDiscCommand = 10033;
constexpr int kDiscEngineKind = 10;
// The room below the playing-now button's caption.
constexpr double kPreviewAspect = 16.0 / 9.0;
constexpr int kPreviewCaptionGap = 6;
constexpr double kPreviewStableMs = 500.0;
constexpr int kMainTextFont = kDivantaMediumFont;
constexpr char16_t kBigScreenValue[] = u"-995";
constexpr char16_t kButtonConfiguration[] = u"Button Configuration";

// Kept outside the bar so that the choice outlives a rebuild. Changing it alone moves no button;
// the column follows at the next UpdateControls.
int g_bControlsShown = 0;

CPlayerZone* CurrentButtonZone()
{
    const CHVPlayerCore* pPlayer = GetPlayerCore();
    return pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
}

// The engine reports its kind as text, so the leading number is parsed before the comparison. No
// player, zone or engine counts as no disc.
bool CurrentZoneHasDiscEngine()
{
    CPlayerZone* pZone = CurrentButtonZone();
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    return pEngine && ParseLeadingInt(pEngine->GetInfo(kEngineInfoKind).View()) == kDiscEngineKind;
}

// Asks the keyboard shortcuts first, because they take the parameter into account, and falls back
// on the router, which gets the code alone. With neither present the text is empty.
CWString CommandText(int nCode, int nParam)
{
    // Play/pause names what it does now, as the player bar's button shows.
    if (nCode == kPlayPause) {
        CPlayerZone* pZone = CurrentButtonZone();
        // A zone that is in play counts as playing whatever its engine state says; without a zone
        // the state is 0. States other than paused and playing give "Play".
        const int nState = !pZone ? 0 : pZone->IsInPlay() ? int(eEnginePlaying) : pZone->GetEngineState();
        return Translate(nState == eEnginePaused ? u"Resume" : nState == eEnginePlaying ? u"Pause" : u"Play");
    }
    if (IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts())
        return pShortcuts->GetCommandText(nCode, nParam, false, true);
    const CHVRouter* pRouter = GetRouter();
    return pRouter ? pRouter->GetCommandText(nCode) : CWString();
}

// kDivantaNoColor marks a colour the skin leaves open, and white stands in for it.
COLORREF TextColor(uint32_t nColor)
{
    return nColor == kDivantaNoColor ? RGB(255, 255, 255) : COLORREF(nColor);
}

// The previous font goes back into the device context so that it does not keep hFont selected; the
// background mode and the text colour stay changed. DT_NOPREFIX draws an ampersand in a name as it
// is instead of underlining the next letter.
void DrawCaption(HDC hdc, HFONT hFont, const CWString& strText, RECT rc, COLORREF crText, UINT nFormat)
{
    (void)SetBkMode(hdc, TRANSPARENT);
    (void)SetTextColor(hdc, crText);
    HGDIOBJ hOld = SelectObject(hdc, hFont);
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), -1, &rc,
                    nFormat | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    (void)SelectObject(hdc, hOld);
}

// The point of a mouse event's parameter (y * 65536 + x).
POINT EventPoint(int nParam)
{
    // For example 19661000 is 300 * 65536 + 200 and gives x = 200, y = 300.
    return POINT{nParam & 0xFFFF, nParam >> 16};
}

} // namespace

// ---- One button

CDivantaButtonObject::CDivantaButtonObject(CDivantaTheme* pTheme, const CDivantaEntry* pEntry, int bIsControl)
    : m_pTheme(pTheme), m_bIsControl(bIsControl)
{
    if (pEntry)
        CDivantaEntry::operator=(*pEntry);
}

// The value alone would not do, since 29 may mean something else under another kind of entry.
bool CDivantaButtonObject::IsPlayingNowButton() const
{
    return m_nKind == eDivantaEntryAction && m_nValue == kButtonPlayingNow;
}

SIZE CDivantaButtonObject::GetSize(const VXRect& rcView)
{
    const RECT& rcMargins = m_pTheme->GetSkin().GetButtons().rcMargins;
    int nHeight = m_pTheme->GetLayout().GetTextHeight(kMainTextFont) + int(rcMargins.top + rcMargins.bottom);
    // With a view 340 wide and margins of 10 on both sides the room is 320 / (16 / 9) = 180 high.
    // PreviewRect takes the gap of 6 below the caption out of it, which leaves 174 for the
    // picture.
    if (IsPlayingNowButton() && CDivantaButtonBar::ZoneShowsVideo())
        nHeight += int(std::lround(double(rcView.Width() - rcMargins.left - rcMargins.right) / kPreviewAspect));
    return SIZE{-1, nHeight};
}

VXRect CDivantaButtonObject::PreviewRect(bool bVisible) const
{
    if (!bVisible)
        return VXRect();
    const RECT& rcMargins = m_pTheme->GetSkin().GetButtons().rcMargins;
    VXLayoutRect layout;
    layout.Init(m_rc.left + rcMargins.left, m_rc.top + rcMargins.top, m_rc.right - rcMargins.right,
                m_rc.bottom - rcMargins.bottom);
    // Without video the inside is just as high as the caption, so nothing remains after this step
    // and the preview is empty.
    layout.InsetTop(m_pTheme->GetLayout().GetTextHeight(kMainTextFont) + kPreviewCaptionGap);
    const VXRect rc = layout.CenterBox(-1, -1, 0, true);
    // An empty result is turned into one fixed value, so that Update's comparison does not take
    // two different empty rectangles for a move.
    return rc.IsRectEmpty() ? VXRect() : rc;
}

// Works as a delay: a changed rectangle is noted and restarts the timer, and the window hears of
// it once the rectangle has held still. An empty rectangle skips the wait, so the video leaves at
// once when the button is hidden. With moves at 0 and 300 ms, the video is placed at the first
// frame after 800 ms.
void CDivantaButtonObject::Update(bool bVisible, bool /*bDirty*/)
{
    if (!IsPlayingNowButton())
        return;
    const VXRect rc = PreviewRect(bVisible);
    if (rc != m_rcVideo) {
        m_rcVideo = rc;
        m_bVideoPending = true;
        m_stableTimer.Restart();
    }
    // The video follows the button only once the button has stopped moving.
    if (!m_bVideoPending)
        return;
    if (!m_rcVideo.IsRectEmpty() && m_stableTimer.ElapsedMs() <= kPreviewStableMs) {
        // Asks for a frame 501 ms ahead, just past the limit. Without it a still screen might draw
        // no further frame and the pending placement would stay undone.
        if (CDivantaWnd* pWindow = m_pTheme->GetWindow())
            pWindow->RequestFrameIn(uint64_t(kPreviewStableMs) + 1);
        return;
    }
    // Cleared before the call and also without a window, so one change leads to one placement and
    // not to one per frame.
    m_bVideoPending = false;
    if (CDivantaWnd* pWindow = m_pTheme->GetWindow())
        pWindow->PlaceDisplayWindow(std::nullopt, &m_rcVideo);
}

void CDivantaButtonObject::Paint(HDC hdc, bool bFocused) const
{
    if (m_rc.IsRectEmpty())
        return;
    const SDivantaSkinButtons& skin = m_pTheme->GetSkin().GetButtons();
    // The skin picture holds its frames in pairs, unfocused then focused: plain 0 and 1, opening a
    // level 2 and 3, marked 4 and 5. An entry with both flags takes the level's pair but still
    // gets the "[X] " in its text.
    int nFrame = bFocused ? 1 : 0;
    if (m_nFlags & kDivantaEntryOpensLevel)
        nFrame += 2;
    else if (m_nFlags & kDivantaEntryMarked)
        nFrame += 4;
    RECT rc = m_rc.ToRECT();
    (void)m_pTheme->DrawSkinItem(hdc, skin.image, rc, nFrame);
    // Looked up anew at each painting, so a play/pause button changes its caption with the
    // playback state without a rebuild of the column.
    CWString strText = CDivantaButtonBar::DisplayText(*this);
    if (m_nFlags & kDivantaEntryMarked)
        strText = CWString(u"[X] ") + strText;
    if (skin.nCapitalization == 1)
        strText.MakeUpper();
    else if (skin.nCapitalization == 2)
        strText.MakeLower();
    // The caption's band at the top; a negative text height gives it the whole inside.
    RECT rcText{rc.left + skin.rcMargins.left, rc.top + skin.rcMargins.top, rc.right - skin.rcMargins.right,
                rc.bottom - skin.rcMargins.bottom};
    if (const int nTextHeight = m_pTheme->GetLayout().GetTextHeight(kMainTextFont); nTextHeight >= 0)
        rcText.bottom = std::min(rcText.bottom, rcText.top + nTextHeight);
    const SIZE size{rcText.right - rcText.left, rcText.bottom - rcText.top};
    const COLORREF crText = TextColor(bFocused ? skin.nSelectedTextColor : skin.nTextColor);
    const VXPaintImage* pCaption = CaptionPicture(strText, size, crText, m_pTheme->GetLayout().GetFont(kMainTextFont),
                                                  bFocused);
    if (!pCaption)
        return;
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    (void)AlphaBlend(hdc, rcText.left, rcText.top, size.cx, size.cy, pCaption->GetDC(), 0, 0, size.cx, size.cy, blend);
}

// Returns the kept picture while text, size, colour and font handle are unchanged, and draws it
// anew otherwise. The focused and the plain look have a slot each, so moving the focus back and
// forth does not redraw the text. The picture belongs to the slot: the pointer holds until the
// next call for the same look finds a difference.
const VXPaintImage* CDivantaButtonObject::CaptionPicture(const CWString& strText, SIZE size, COLORREF crText,
                                                         HFONT hFont, bool bFocused) const
{
    SCaption& caption = m_aCaptions[bFocused ? 1 : 0];
    if (caption.spPicture && caption.strText == strText && caption.size.cx == size.cx && caption.size.cy == size.cy &&
        caption.crText == crText && caption.hFont == hFont)
        return caption.spPicture.get();
    caption = SCaption{strText, size, crText, hFont, std::make_unique<VXPaintImage>()};
    if (size.cx <= 0 || size.cy <= 0 || !caption.spPicture->SetSize(size.cx, size.cy)) {
        // An empty slot fails the test at the top, so the next painting tries again instead of
        // using a picture that was not made.
        caption.spPicture.reset();
        return nullptr;
    }
    caption.spPicture->Clear();
    DrawCaption(caption.spPicture->GetDC(), hFont, strText, RECT{0, 0, size.cx, size.cy}, crText,
                DT_CENTER | DT_VCENTER);
    return caption.spPicture.get();
}

// ---- The bar

CDivantaButtonBar::CDivantaButtonBar(CDivantaTheme* pTheme) : CDivantaScreen(pTheme)
{
}

int CDivantaButtonBar::AreControlsShown()
{
    return g_bControlsShown;
}

void CDivantaButtonBar::SetControlsShown(int bShown)
{
    g_bControlsShown = bShown ? 1 : 0;
}

bool CDivantaButtonBar::ZoneShowsVideo()
{
    CPlayerZone* pZone = CurrentButtonZone();
    return pZone && IsEngineInfoSet(pZone->GetPlaybackEngine(false), eEngineInfoShowsVideo);
}

// A command without a name of its own gets the program's text for it, with the entry's text as the
// parameter: "2" on the shuffle button is passed as 2. A given name wins.
CWString CDivantaButtonBar::DisplayText(const CDivantaEntry& entry)
{
    if (entry.m_nKind == eDivantaEntryCommand && entry.m_strName.IsEmpty())
        return CommandText(entry.m_nValue, ParseLeadingInt(entry.m_strText.View()));
    return entry.GetText();
}

// Before the first filling an empty rectangle does nothing; after that it still rebuilds the list,
// and LayOut then hides the buttons.
int CDivantaButtonBar::Update(const VXRect& rc)
{
    if (rc.IsRectEmpty() && m_nUpdateCount == 0)
        return 1;
    // Must be read before the list is cleared, because it comes from the old buttons.
    const CWString strFocused = GetCurrentName();
    m_aspButtons.clear();
    ++m_nUpdateCount;
    const CDivantaMenuItem& cur = GetDivantaCurrentItem();
    const CDivantaPluginList& plugins = GetOwner()->GetPluginList();
    bool bFilled = false;
    if (cur.GetKind() == eDivantaItemPlugin && cur.GetPluginIndex() >= 0 && plugins.GetAt(cur.GetPluginIndex())) {
        // The conversion to the sink's type comes before the address is printed: the class has two
        // bases, so the sink part may lie at another address than the bar itself, and a plug-in
        // reading the text back needs the sink's.
        const IDivantaButtonSink* pSink = this;
        const CWString strAnswer = plugins.GetProperty(cur.GetPluginIndex(), kButtonConfiguration,
                                                       CWString::FormatNew(u"%p", static_cast<const void*>(pSink)));
        // A nonzero answer means the plug-in has filled the list through the sink; 0 leaves the
        // level to the branches below.
        bFilled = ParseLeadingInt(strAnswer.View()) != 0;
    }
    if (!bFilled && cur.GetPath().IsEmpty()) {
        std::vector<CDivantaEntry> aHome;
        (void)GetOwner()->GetOptions().BuildHomeEntries(*GetOwner(), aHome);
        for (const CDivantaEntry& entry : aHome)
            AddEntryButton(entry, 0);
    } else if (!bFilled) {
        AddLevelButtons();
    }
    (void)SetRect(rc);
    // The focus stays on the button of the same name across a rebuild.
    m_nSelected = m_aspButtons.empty() ? -1 : 0;
    // The loop runs on after a match, so of two buttons with the same name the later one gets the
    // focus. Without a match the first button keeps it.
    for (int i = 0; i < GetButtonCount(); ++i)
        if (strFocused.IsNotEmpty() && DisplayText(GetButton(i)) == strFocused)
            m_nSelected = i;
    // Comes last because it reads the rectangle and the focus set just above to choose which
    // buttons show.
    LayOut();
    return 1;
}

void CDivantaButtonBar::AddPageButtons()
{
    if (!GetOwner()->GetOptions().GetShowPageButtons())
        return;
    AddEntryButton(CDivantaEntry(eDivantaEntryScreenAction, Translate(u"Page Up"), 0, eDivantaActionPageUp, {}), 0);
    AddEntryButton(CDivantaEntry(eDivantaEntryScreenAction, Translate(u"Page Down"), 0, eDivantaActionPageDown, {}), 0);
}

// Puts together the buttons of a level that is not home: the default ones, those that suit the
// level, then the toggle. The toggle has to be the last one added before UpdateControls, which
// takes the last button for it.
void CDivantaButtonBar::AddLevelButtons()
{
    const CDivantaMenuItem& cur = GetDivantaCurrentItem();
    (void)AddDefaultButtons();
    const auto Action = [this](const char16_t* pszName, int nAction, const CWString& strValue) {
        AddEntryButton(
            CDivantaEntry(eDivantaEntryAction, pszName ? Translate(pszName) : CWString(), 0, nAction, strValue), 0);
    };
    if (cur.IsPlayingNowView()) {
        AddPageButtons();
        Action(u"Big Screen", 0, kBigScreenValue);
        Action(u"Views", kButtonViews, {});
        AddEntryButton(CDivantaEntry(eDivantaEntryCommand, Translate(u"Clear"), 0, kClearPlayingNow, {}), 0);
        Action(u"Save As Playlist", kButtonSavePlaylist, {});
    } else if (cur.GetKind() == eDivantaItemPlugin || cur.GetKind() == eDivantaItemWebPage) {
        // Leaves before the toggle is added, so here this method adds just the default buttons and
        // UpdateControls is not called.
        return;
    } else {
        AddPageButtons();
        if (cur.SupportsViewStyles() || cur.IsLibraryView())
            Action(u"Views", kButtonViews, {});
        if (cur.IsPlaylistsView() && cur.GetKind() == eDivantaItemFiles)
            Action(u"Delete Playlist", kButtonDeletePlaylist, {});
        AddEntryButton(
            CDivantaEntry(eDivantaEntryAction, GetProductText(kDivantaPlayingNowText), 0, kButtonPlayingNow, {}), 0);
    }
    // Added without a name, since the next line writes "Show Controls" or "Hide Controls" into it.
    Action(nullptr, kDivantaActionToggleControls, {});
    UpdateControls(0, 0);
}

// Copies the entry, so a temporary may be passed. The new button has an empty rectangle and stays
// unseen until the next LayOut.
void CDivantaButtonBar::AddEntryButton(const CDivantaEntry& entry, int bIsControl)
{
    m_aspButtons.push_back(std::make_unique<CDivantaButtonObject>(GetOwner(), &entry, bIsControl));
    m_aspButtons.back()->SetIndex(GetButtonCount() - 1);
}

// Leaves the column without a focus; when a plug-in calls this during Update, the focus is set
// again once the plug-in has answered.
int CDivantaButtonBar::ClearButtons()
{
    m_aspButtons.clear();
    m_nSelected = -1;
    return 1;
}

int CDivantaButtonBar::AddDefaultButtons()
{
    if (GetOwner()->GetOptions().GetShowHomeButton())
        AddEntryButton(CDivantaEntry(eDivantaEntryAction, Translate(u"Home"), 0, kButtonHome, {}), 0);
    AddEntryButton(CDivantaEntry(eDivantaEntryAction, Translate(u"Back"), 0, kButtonBack, {}), 0);
    return 1;
}

// The kind given here makes ActivateCurrent send pszValue back to the plug-in. The focus is
// settled by Update, by name.
int CDivantaButtonBar::AddButton(const char16_t* pszName, const char16_t* pszValue, int /*bSelect*/)
{
    AddEntryButton(CDivantaEntry(eDivantaEntryPluginCommand, CWString(pszName), 0, 0, CWString(pszValue)), 0);
    return 1;
}

void CDivantaButtonBar::UpdateControls(int bRemoveOld, int bReapply)
{
    // Transport buttons are marked as controls and stand at the end, so dropping from the back
    // stops at the toggle, whose name is then written anew.
    if (bRemoveOld)
        while (!m_aspButtons.empty() && m_aspButtons.back()->IsControl())
            m_aspButtons.pop_back();
    if (m_aspButtons.empty())
        return;
    m_aspButtons.back()->m_strName = Translate(g_bControlsShown ? u"Hide Controls" : u"Show Controls");
    if (g_bControlsShown) {
        const auto Control = [this](const CWString& strName, int nCode, const CWString& strValue) {
            AddEntryButton(CDivantaEntry(eDivantaEntryCommand, strName, 0, nCode, strValue), 1);
        };
        // The empty names leave the caption to DisplayText, which asks for the command's text when
        // it is needed.
        Control({}, kPlayPause, {});
        Control({}, kStop, {});
        Control({}, kPrevious, {});
        Control({}, kNext, {});
        if (CurrentZoneHasDiscEngine())
            Control({}, kDiscCommand, {});
        Control({}, kShuffle, u"2");
        // The name is asked for with parameter 1 while the entry carries "5". Being given here, it
        // keeps DisplayText from asking with 5.
        Control(CommandText(kVolumeUp, 1), kVolumeUp, u"5");
        Control(CommandText(kVolumeDown, 1), kVolumeDown, u"5");
        // Zone buttons appear from two zones on. A missing zone is skipped without shifting the
        // others, since the entry's text is the zone's real index.
        if (const CHVPlayerCore* pPlayer = GetPlayerCore(); pPlayer && pPlayer->GetZoneCount() > 1)
            for (int i = 0; i < pPlayer->GetZoneCount(); ++i)
                if (const CPlayerZone* pZone = pPlayer->GetZone(i))
                    Control(pZone->GetZoneName(false), kZoneSelect, IntToText(i));
        AddEntryButton(CDivantaEntry(eDivantaEntryControls, Translate(u"Advanced..."), 0, 0, u"Controls"), 1);
    }
    // Hiding the controls can leave the focus past the end: with six buttons left, a focus on
    // index 9 moves to 5, the toggle. A focus of -1 stays as it is.
    m_nSelected = std::min(m_nSelected, GetButtonCount() - 1);
    if (bReapply)
        LayOut();
}

// Chooses the first button shown, then stacks whole buttons downwards from it. Take a column 100
// high, five buttons of 30, spacing 5 and the focus on index 4: from 0 they need 170, from 1 135
// and from 2 exactly 100, so buttons 2 to 4 show at 0, 35 and 70.
void CDivantaButtonBar::LayOut()
{
    const VXRect& rc = GetRect();
    const int nSpacing = std::max(0, GetOwner()->GetSkin().GetButtons().nVerticalSpacing);
    // Remembers which state the heights below belong to, so that OnFrame can tell when they are
    // out of date.
    m_bLaidOutWithVideo = ZoneShowsVideo();
    std::vector<int> anHeights;
    for (const std::unique_ptr<CDivantaButtonObject>& spButton : m_aspButtons)
        anHeights.push_back(std::max(1, int(spButton->GetSize(rc).cy)));
    // The column scrolls by whole buttons so that the focused one shows: the transport buttons
    // below the fold are reached with the arrows.
    const auto FitsFrom = [&](int nFirst, int nLast) {
        int nUsed = 0;
        for (int i = nFirst; i <= nLast; ++i)
            nUsed += anHeights[size_t(i)] + (i > nFirst ? nSpacing : 0);
        return nUsed <= rc.Height();
    };
    // The list may have become shorter since the last layout, so the old position is first brought
    // back into range; an empty list gives 0.
    m_nFirstShown = std::clamp(m_nFirstShown, 0, std::max(0, GetButtonCount() - 1));
    if (m_nSelected >= 0 && m_nSelected < m_nFirstShown)
        m_nFirstShown = m_nSelected;
    // Ends at the focused button at the latest, even when that one alone is higher than the
    // column.
    while (m_nSelected > m_nFirstShown && !FitsFrom(m_nFirstShown, m_nSelected))
        ++m_nFirstShown;
    // No room left unused below the last button while buttons above are scrolled away.
    while (m_nFirstShown > 0 && FitsFrom(m_nFirstShown - 1, GetButtonCount() - 1))
        --m_nFirstShown;
    int y = rc.top;
    bool bFull = rc.IsRectEmpty();
    for (int i = 0; i < GetButtonCount(); ++i) {
        const int nHeight = anHeights[size_t(i)];
        // Buttons that do not fit wholly are not shown, nor any after them.
        bFull = bFull || y + nHeight > rc.bottom;
        // Buttons above the first shown get an empty rectangle and take up no height, so the first
        // shown stands at the top.
        const bool bShown = !bFull && i >= m_nFirstShown;
        m_aspButtons[size_t(i)]->SetRect(bShown ? VXRect(rc.left, y, rc.right, y + nHeight) : VXRect());
        y += bShown ? nHeight + nSpacing : 0;
    }
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
}

CWString CDivantaButtonBar::GetCurrentName() const
{
    if (m_nSelected < 0 || m_nSelected >= GetButtonCount())
        return CWString();
    return DisplayText(GetButton(m_nSelected));
}

int CDivantaButtonBar::SetSelection(int nIndex)
{
    // A button scrolled out of the column is brought in; one the column has no room for at all
    // (no rectangle) cannot take the focus.
    if (nIndex < 0 || nIndex >= GetButtonCount() || GetRect().IsRectEmpty())
        return 0;
    // The button already focused counts as success, so a click on it goes on to run it, while
    // hovering over it repeats neither the sound nor the layout.
    if (nIndex == m_nSelected)
        return 1;
    m_nSelected = nIndex;
    // Silent while SetStateText restores a level's focus, as the user did not move it.
    if (!m_bSelecting)
        GetOwner()->PlaySound(eDivantaSoundSelect);
    LayOut();
    return 1;
}

CWString CDivantaButtonBar::GetStateText() const
{
    CWString strState;
    strState.AppendCountedToken(IntToText(m_nSelected).View());
    return strState;
}

// Needs the buttons in place, because the index is checked against the present list. A missing
// number reads as -1, which SetSelection refuses, and the focus stays where it is.
void CDivantaButtonBar::SetStateText(const CWString& strText)
{
    CWString strState = strText;
    const int nSelected = strState.ReadCountedInt(ETokenRead::Remove, -1);
    m_bSelecting = 1;
    (void)SetSelection(nSelected);
    m_bSelecting = 0;
}

// Buttons that are not shown have empty rectangles and so are not hit; -1 means the point lies
// beside the buttons.
int CDivantaButtonBar::IndexAt(POINT pt) const
{
    for (int i = 0; i < GetButtonCount(); ++i)
        if (const VXRect rc = GetButtonRect(i); VXRect::PtInRect(&rc, pt.x, pt.y))
            return i;
    return -1;
}

int CDivantaButtonBar::ActivateCurrent()
{
    if (m_nSelected < 0 || m_nSelected >= GetButtonCount())
        return 0;
    // A copy, because a rebuild of the column while the entry runs would destroy the button and
    // leave a reference dangling.
    const CDivantaEntry entry = GetButton(m_nSelected);
    const VXRect rc = GetButtonRect(m_nSelected);
    LogLine(eLogGeneral, u"Divanta", u"Button '%s'", DisplayText(entry));
    CDivantaTheme* pTheme = GetOwner();
    if (entry.m_nKind == eDivantaEntryPluginCommand) {
        if (!pTheme->GetPluginList().DoCommand(GetDivantaCurrentItem().GetPluginIndex(), u"Plugin Command",
                                               entry.m_strText))
            pTheme->PlaySound(eDivantaSoundInvalid);
        return 1;
    }
    // The menu list carries this out, so "Page Up" and "Page Down" page the list while the focus
    // stays on the button.
    if (entry.m_nKind == eDivantaEntryScreenAction) {
        (void)pTheme->GetMenuList().HandleAction(entry.m_nValue, 0);
        return 1;
    }
    if (entry.m_nKind == eDivantaEntryAction && entry.m_nValue == kDivantaActionToggleControls)
        return HandleAction(kDivantaActionToggleControls, 0);
    // Leaving the level: the preview's video goes with the buttons.
    if (CDivantaWnd* pWindow = pTheme->GetWindow();
        pWindow && (entry.m_nKind == eDivantaEntryView ||
                    (entry.m_nKind == eDivantaEntryAction && entry.m_nValue == kButtonBack))) {
        // An empty rectangle takes the video off the screen. A button destroyed in a rebuild
        // reports nothing, and its successor starts with an empty preview and sees no change, so
        // neither would do it.
        const VXRect rcNone;
        pWindow->PlaceDisplayWindow(std::nullopt, &rcNone);
    }
    (void)DivantaExecuteItem(GetDivantaState(), entry, rc, true, true, false);
    return 1;
}

// Returns 0 when the action is unknown or the focus could not move, as with Up on the first button
// or Down on the last.
int CDivantaButtonBar::HandleAction(int nAction, int nParam)
{
    switch (nAction) {
    case eDivantaActionUp:
        return m_nSelected > 0 ? SetSelection(m_nSelected - 1) : 0;
    case eDivantaActionDown:
        return SetSelection(m_nSelected + 1);
    case eDivantaActionActivate:
        (void)ActivateCurrent();
        return 1;
    case eDivantaActionHover:
        // Beside the buttons the index is -1, which SetSelection refuses, so the focus stays on
        // the last button touched.
        return SetSelection(IndexAt(EventPoint(nParam)));
    case eDivantaActionClick:
        // The bar becomes the active screen before the button runs. A click beside the buttons
        // does nothing but still counts as handled.
        if (SetSelection(IndexAt(EventPoint(nParam)))) {
            (void)GetOwner()->GetScreens().Activate(this);
            (void)ActivateCurrent();
        }
        return 1;
    case kDivantaActionMarkAll:
        GetOwner()->GetMenuList().MarkAll();
        return 1;
    case kDivantaActionUnmarkAll:
        GetOwner()->GetMenuList().UnmarkAll();
        return 1;
    case kDivantaActionToggleControls:
        // Flipped first, because UpdateControls reads the flag to choose the toggle's name and
        // whether to add the transport buttons.
        g_bControlsShown = !g_bControlsShown;
        UpdateControls(1, 1);
        return 1;
    default:
        return 0;
    }
}

POINT CDivantaButtonBar::GetLeavingPoint(int dx, int dy) const
{
    if (m_nSelected < 0 || m_nSelected >= GetButtonCount() || GetButtonRect(m_nSelected).IsRectEmpty())
        return CDivantaScreen::GetLeavingPoint(dx, dy);
    return DivantaPointPast(GetButtonRect(m_nSelected), dx, dy);
}

// A change of the video state alters the playing-now button's height, so the column is laid out
// before the buttons are told whether they show; the other way round they would act on old
// rectangles.
void CDivantaButtonBar::OnFrame()
{
    if (!m_aspButtons.empty() && ZoneShowsVideo() != m_bLaidOutWithVideo)
        LayOut();
    for (const std::unique_ptr<CDivantaButtonObject>& spButton : m_aspButtons)
        spButton->Update(!spButton->GetRect().IsRectEmpty(), false);
}

void CDivantaButtonBar::Draw(HDC hdc)
{
    if (GetRect().IsRectEmpty())
        return;
    // The focused look needs the bar to be the active screen; the focus itself is kept while
    // another screen is active.
    for (int i = 0; i < GetButtonCount(); ++i)
        m_aspButtons[size_t(i)]->Paint(hdc, i == m_nSelected && IsActive());
}

// ---- The player controls

namespace {

// One player control. An nAction of 0 or more runs that menu action, so 0 is a real action and -1
// is what marks a command; nParam goes with either. Without a name the caption is the command's
// text.
struct SPlayerControl {
    const char16_t* pszName;
    int nAction;
    int nCommand;
    int nParam;
};

// In the order of the skin's pictures.
constexpr SPlayerControl kPlayerControls[kDivantaPlayerControlCount] = {
    {u"Back", kButtonBack, 0, 0},  {u"Home", kButtonHome, 0, 0}, {u"Big Screen", 0, 0, -995},
    {nullptr, -1, kPrevious, 0},   {nullptr, -1, kPlayPause, 0}, {nullptr, -1, kNext, 0},
    {nullptr, -1, kVolumeDown, 1}, {nullptr, -1, kMute, -1},     {nullptr, -1, kVolumeUp, 1},
};

// The order must match kPlayerControls, since the same index picks the picture here and the action
// there. The index is not checked.
const CDivantaSkinItem& ControlPicture(const SDivantaSkinPlayerControls& skin, int nIndex)
{
    const CDivantaSkinItem* apItems[kDivantaPlayerControlCount] = {
        &skin.back, &skin.home,       &skin.fullscreen, &skin.previous, &skin.play,
        &skin.next, &skin.volumeDown, &skin.volumeMute, &skin.volumeUp,
    };
    return *apItems[nIndex];
}

} // namespace

CDivantaPlayerControls::CDivantaPlayerControls(CDivantaTheme* pTheme) : CDivantaScreen(pTheme)
{
}

int CDivantaPlayerControls::Update(const VXRect& rc)
{
    (void)SetRect(rc);
    // Cleared before the test for an empty area, so that a row without room keeps no old
    // rectangles that a click could still hit.
    for (VXRect& rcButton : m_arcButtons)
        rcButton = VXRect();
    m_rcCaption = m_rcCaptionText = VXRect();
    if (rc.IsRectEmpty())
        return 1;
    // Square buttons in a centred row along the bottom; the caption takes what is above.
    const int nSide = std::min(rc.Height() * 2 / 3, rc.Width() / kDivantaPlayerControlCount);
    // Centres the row: an area 900 wide and 120 high gives squares of 80, the smaller of 80 and
    // 100. The row is then 720 wide and starts 90 from the left, with 40 left above it for the
    // caption.
    int x = rc.left + (rc.Width() - nSide * kDivantaPlayerControlCount) / 2;
    for (VXRect& rcButton : m_arcButtons) {
        rcButton = VXRect(x, rc.bottom - nSide, x + nSide, rc.bottom);
        x += nSide;
    }
    m_rcCaption = VXRect(rc.left, rc.top, rc.right, rc.bottom - nSide);
    m_rcCaptionText = m_rcCaption;
    return 1;
}

// The index needs no check: it starts at 0 and SetSelection accepts nothing outside the table.
CWString CDivantaPlayerControls::GetCaption() const
{
    const SPlayerControl& control = kPlayerControls[m_nSelected];
    return control.pszName ? Translate(control.pszName) : CommandText(control.nCommand, control.nParam);
}

int CDivantaPlayerControls::SetSelection(int nIndex)
{
    // This refusal also makes Left on the first button and Right on the last return 0, so the row
    // does not wrap round.
    if (nIndex < 0 || nIndex >= kDivantaPlayerControlCount)
        return 0;
    m_nSelected = nIndex;
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
    return 1;
}

// Static, so it runs a button by index without a row object or its focus. A menu action needs the
// theme's window and is skipped without one, though the result is still 1; a command needs no
// theme.
int CDivantaPlayerControls::Execute(CDivantaTheme* pTheme, int nIndex)
{
    if (nIndex < 0 || nIndex >= kDivantaPlayerControlCount)
        return 0;
    const SPlayerControl& control = kPlayerControls[nIndex];
    LogLine(eLogGeneral, u"Divanta", u"Player control %d", nIndex);
    if (control.nAction >= 0) {
        if (CDivantaWnd* pWindow = pTheme ? pTheme->GetWindow() : nullptr)
            (void)pWindow->ExecuteMenuAction(control.nAction, control.nParam);
        return 1;
    }
    (void)PostHVCommandArgs(control.nCommand, control.nParam, -1, nullptr, 0);
    return 1;
}

int CDivantaPlayerControls::IndexAt(POINT pt) const
{
    for (int i = 0; i < kDivantaPlayerControlCount; ++i)
        if (VXRect::PtInRect(&m_arcButtons[i], pt.x, pt.y))
            return i;
    return -1;
}

int CDivantaPlayerControls::HandleAction(int nAction, int nParam)
{
    switch (nAction) {
    // The row lies across, so it takes left and right; up and down fall to the default and return
    // 0.
    case 1: // left
        return SetSelection(m_nSelected - 1);
    case 2: // right
        return SetSelection(m_nSelected + 1);
    case eDivantaActionActivate:
        return Execute(GetOwner(), m_nSelected);
    case eDivantaActionHover:
        return SetSelection(IndexAt(EventPoint(nParam)));
    case eDivantaActionClick:
        if (SetSelection(IndexAt(EventPoint(nParam)))) {
            (void)GetOwner()->GetScreens().Activate(this);
            (void)Execute(GetOwner(), m_nSelected);
        }
        return 1;
    default:
        return 0;
    }
}

// A row that is not laid out has no button to start from, so the screen's own leaving point is
// used.
POINT CDivantaPlayerControls::GetLeavingPoint(int dx, int dy) const
{
    const VXRect& rcButton = m_arcButtons[size_t(m_nSelected)];
    return rcButton.IsRectEmpty() ? CDivantaScreen::GetLeavingPoint(dx, dy) : DivantaPointPast(rcButton, dx, dy);
}

void CDivantaPlayerControls::Draw(HDC hdc)
{
    if (GetRect().IsRectEmpty())
        return;
    CDivantaTheme& theme = *GetOwner();
    const SDivantaSkinPlayerControls& skin = theme.GetSkin().GetPlayerControls();
    // Two layers share one rectangle: the background, which shows the focus, and then the
    // control's picture over it. Drawn the other way round the background would cover the picture.
    for (int i = 0; i < kDivantaPlayerControlCount; ++i) {
        const RECT rc = m_arcButtons[i].ToRECT();
        (void)theme.DrawSkinItem(hdc, skin.buttonBackground, rc, i == m_nSelected && IsActive() ? 1 : 0);
        (void)theme.DrawSkinItem(hdc, ControlPicture(skin, i), rc, 0);
    }
    // The name shows just while the row is active, set at the bottom of its band so that it stands
    // close above the buttons.
    if (IsActive())
        DrawCaption(hdc, theme.GetLayout().GetFont(kMainTextFont), GetCaption(), m_rcCaptionText.ToRECT(),
                    TextColor(theme.GetSkin().GetButtons().nTextColor), DT_CENTER | DT_BOTTOM);
}
