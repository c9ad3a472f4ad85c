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

constexpr int kButtonHome = 21;
constexpr int kButtonBack = 15;
constexpr int kButtonSavePlaylist = 23;
constexpr int kButtonViews = 28;
constexpr int kButtonPlayingNow = 29;
constexpr int kButtonDeletePlaylist = 31;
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
constexpr int kMainTextFont = kDivantaMediumFont;
constexpr char16_t kBigScreenValue[] = u"-995";
constexpr char16_t kButtonConfiguration[] = u"Button Configuration";

int g_bControlsShown = 0;

bool CurrentZoneHasDiscEngine()
{
    const CHVPlayerCore* pPlayer = GetPlayerCore();
    CPlayerZone* pZone = pPlayer ? pPlayer->GetZone(pPlayer->GetCurrentZone()) : nullptr;
    VXPlaybackEngine* pEngine = pZone ? pZone->GetPlaybackEngine(false) : nullptr;
    return pEngine && ParseLeadingInt(pEngine->GetInfo(kEngineInfoKind).View()) == kDiscEngineKind;
}

CWString CommandText(int nCode, int nParam)
{
    if (IHVKeyboardShortcuts* pShortcuts = GetKeyboardShortcuts())
        return pShortcuts->GetCommandText(nCode, nParam, false, true);
    const CHVRouter* pRouter = GetRouter();
    return pRouter ? pRouter->GetCommandText(nCode) : CWString();
}

COLORREF TextColor(uint32_t nColor)
{
    return nColor == kDivantaNoColor ? RGB(255, 255, 255) : COLORREF(nColor);
}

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
    return POINT{nParam & 0xFFFF, nParam >> 16};
}

} // namespace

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

CWString CDivantaButtonBar::DisplayText(const CDivantaEntry& entry)
{
    if (entry.m_nKind == eDivantaEntryCommand && entry.m_strName.IsEmpty())
        return CommandText(entry.m_nValue, ParseLeadingInt(entry.m_strText.View()));
    return entry.GetText();
}

int CDivantaButtonBar::Update(const VXRect& rc)
{
    if (rc.IsRectEmpty() && m_nUpdateCount == 0)
        return 1;
    const CWString strFocused = GetCurrentName();
    m_aButtons.clear();
    ++m_nUpdateCount;
    const CDivantaMenuItem& cur = GetDivantaCurrentItem();
    const CDivantaPluginList& plugins = GetOwner()->GetPluginList();
    bool bFilled = false;
    if (cur.GetKind() == eDivantaItemPlugin && cur.GetPluginIndex() >= 0 && plugins.GetAt(cur.GetPluginIndex())) {
        const IDivantaButtonSink* pSink = this;
        const CWString strAnswer = plugins.GetProperty(cur.GetPluginIndex(), kButtonConfiguration,
                                                       CWString::FormatNew(u"%p", static_cast<const void*>(pSink)));
        bFilled = ParseLeadingInt(strAnswer.View()) != 0;
    }
    if (!bFilled && cur.GetPath().IsEmpty()) {
        std::vector<CDivantaEntry> aHome;
        BuildDefaultRootEntries(aHome, &plugins);
        for (const CDivantaEntry& entry : aHome)
            AddEntryButton(entry, 0);
    } else if (!bFilled) {
        AddLevelButtons();
    }
    (void)SetRect(rc);
    // The focus stays on the button of the same name across a rebuild.
    m_nSelected = m_aButtons.empty() ? -1 : 0;
    for (int i = 0; i < GetButtonCount(); ++i)
        if (strFocused.IsNotEmpty() && DisplayText(m_aButtons[size_t(i)].entry) == strFocused)
            m_nSelected = i;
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
    Action(nullptr, kDivantaActionToggleControls, {});
    UpdateControls(0, 0);
}

void CDivantaButtonBar::AddEntryButton(const CDivantaEntry& entry, int bIsControl)
{
    m_aButtons.push_back(SButton{entry, bIsControl, VXRect()});
}

int CDivantaButtonBar::ClearButtons()
{
    m_aButtons.clear();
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

int CDivantaButtonBar::AddButton(const char16_t* pszName, const char16_t* pszValue, int /*bSelect*/)
{
    AddEntryButton(CDivantaEntry(eDivantaEntryPluginCommand, CWString(pszName), 0, 0, CWString(pszValue)), 0);
    return 1;
}

void CDivantaButtonBar::UpdateControls(int bRemoveOld, int bReapply)
{
    if (bRemoveOld)
        while (!m_aButtons.empty() && m_aButtons.back().bIsControl)
            m_aButtons.pop_back();
    if (m_aButtons.empty())
        return;
    m_aButtons.back().entry.m_strName = Translate(g_bControlsShown ? u"Hide Controls" : u"Show Controls");
    if (g_bControlsShown) {
        const auto Control = [this](const CWString& strName, int nCode, const CWString& strValue) {
            AddEntryButton(CDivantaEntry(eDivantaEntryCommand, strName, 0, nCode, strValue), 1);
        };
        Control({}, kPlayPause, {});
        Control({}, kStop, {});
        Control({}, kPrevious, {});
        Control({}, kNext, {});
        if (CurrentZoneHasDiscEngine())
            Control({}, kDiscCommand, {});
        Control({}, kShuffle, u"2");
        Control(CommandText(kVolumeUp, 1), kVolumeUp, u"5");
        Control(CommandText(kVolumeDown, 1), kVolumeDown, u"5");
        if (const CHVPlayerCore* pPlayer = GetPlayerCore(); pPlayer && pPlayer->GetZoneCount() > 1)
            for (int i = 0; i < pPlayer->GetZoneCount(); ++i)
                if (const CPlayerZone* pZone = pPlayer->GetZone(i))
                    Control(pZone->GetZoneName(false), kZoneSelect, IntToText(i));
        AddEntryButton(CDivantaEntry(eDivantaEntryControls, Translate(u"Advanced..."), 0, 0, u"Controls"), 1);
    }
    m_nSelected = std::min(m_nSelected, GetButtonCount() - 1);
    if (bReapply)
        LayOut();
}

int CDivantaButtonBar::ButtonHeight() const
{
    const RECT& rcMargins = GetOwner()->GetSkin().GetButtons().rcMargins;
    return GetOwner()->GetLayout().GetTextHeight(kMainTextFont) + int(rcMargins.top + rcMargins.bottom);
}

void CDivantaButtonBar::LayOut()
{
    const VXRect& rc = GetRect();
    const int nSpacing = std::max(0, GetOwner()->GetSkin().GetButtons().nVerticalSpacing);
    const int nHeight = std::max(1, ButtonHeight());
    int y = rc.top;
    for (SButton& button : m_aButtons) {
        // Buttons that do not fit wholly are not shown.
        if (rc.IsRectEmpty() || y + nHeight > rc.bottom) {
            button.rc = VXRect();
            continue;
        }
        button.rc = VXRect(rc.left, y, rc.right, y + nHeight);
        y += nHeight + nSpacing;
    }
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
}

CWString CDivantaButtonBar::GetCurrentName() const
{
    if (m_nSelected < 0 || m_nSelected >= GetButtonCount())
        return CWString();
    return DisplayText(m_aButtons[size_t(m_nSelected)].entry);
}

int CDivantaButtonBar::SetSelection(int nIndex)
{
    if (nIndex < 0 || nIndex >= GetButtonCount() || m_aButtons[size_t(nIndex)].rc.IsRectEmpty())
        return 0;
    if (nIndex == m_nSelected)
        return 1;
    m_nSelected = nIndex;
    if (!m_bSelecting)
        GetOwner()->PlaySound(eDivantaSoundSelect);
    LayOut();
    return 1;
}

int CDivantaButtonBar::IndexAt(POINT pt) const
{
    for (int i = 0; i < GetButtonCount(); ++i)
        if (VXRect::PtInRect(&m_aButtons[size_t(i)].rc, pt.x, pt.y))
            return i;
    return -1;
}

int CDivantaButtonBar::ActivateCurrent()
{
    if (m_nSelected < 0 || m_nSelected >= GetButtonCount())
        return 0;
    const CDivantaEntry entry = m_aButtons[size_t(m_nSelected)].entry;
    const VXRect rc = m_aButtons[size_t(m_nSelected)].rc;
    LogLine(eLogGeneral, u"Divanta", u"Button '%s'", DisplayText(entry));
    CDivantaTheme* pTheme = GetOwner();
    if (entry.m_nKind == eDivantaEntryPluginCommand) {
        if (!pTheme->GetPluginList().DoCommand(GetDivantaCurrentItem().GetPluginIndex(), u"Plugin Command",
                                               entry.m_strText))
            pTheme->PlaySound(eDivantaSoundInvalid);
        return 1;
    }
    if (entry.m_nKind == eDivantaEntryScreenAction) {
        (void)pTheme->GetMenuList().HandleAction(entry.m_nValue, 0);
        return 1;
    }
    if (entry.m_nKind == eDivantaEntryAction && entry.m_nValue == kDivantaActionToggleControls)
        return HandleAction(kDivantaActionToggleControls, 0);
    (void)DivantaExecuteItem(GetDivantaState(), entry, rc, true, true, false);
    return 1;
}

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
        return SetSelection(IndexAt(EventPoint(nParam)));
    case eDivantaActionClick:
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
        g_bControlsShown = !g_bControlsShown;
        UpdateControls(1, 1);
        return 1;
    default:
        return 0;
    }
}

void CDivantaButtonBar::Draw(HDC hdc)
{
    if (GetRect().IsRectEmpty())
        return;
    CDivantaTheme& theme = *GetOwner();
    const SDivantaSkinButtons& skin = theme.GetSkin().GetButtons();
    const HFONT hFont = theme.GetLayout().GetFont(kMainTextFont);
    for (int i = 0; i < GetButtonCount(); ++i) {
        const SButton& button = m_aButtons[size_t(i)];
        if (button.rc.IsRectEmpty())
            continue;
        const bool bFocused = i == m_nSelected && IsActive();
        int nFrame = bFocused ? 1 : 0;
        if (button.entry.m_nFlags & kDivantaEntryOpensLevel)
            nFrame += 2;
        else if (button.entry.m_nFlags & kDivantaEntryMarked)
            nFrame += 4;
        RECT rc = button.rc.ToRECT();
        (void)theme.DrawSkinItem(hdc, skin.image, rc, nFrame);
        CWString strText = DisplayText(button.entry);
        if (button.entry.m_nFlags & kDivantaEntryMarked)
            strText = CWString(u"[X] ") + strText;
        if (skin.nCapitalization == 1)
            strText.MakeUpper();
        else if (skin.nCapitalization == 2)
            strText.MakeLower();
        RECT rcText{rc.left + skin.rcMargins.left, rc.top + skin.rcMargins.top, rc.right - skin.rcMargins.right,
                    rc.bottom - skin.rcMargins.bottom};
        DrawCaption(hdc, hFont, strText, rcText, TextColor(bFocused ? skin.nSelectedTextColor : skin.nTextColor),
                    DT_CENTER | DT_VCENTER);
    }
}

// ---- The player controls

namespace {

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

const SDivantaSkinItem& ControlPicture(const SDivantaSkinPlayerControls& skin, int nIndex)
{
    const SDivantaSkinItem* apItems[kDivantaPlayerControlCount] = {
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
    for (VXRect& rcButton : m_arcButtons)
        rcButton = VXRect();
    m_rcCaption = m_rcCaptionText = VXRect();
    if (rc.IsRectEmpty())
        return 1;
    // Square buttons in a centred row along the bottom; the caption takes what is above.
    const int nSide = std::min(rc.Height() * 2 / 3, rc.Width() / kDivantaPlayerControlCount);
    int x = rc.left + (rc.Width() - nSide * kDivantaPlayerControlCount) / 2;
    for (VXRect& rcButton : m_arcButtons) {
        rcButton = VXRect(x, rc.bottom - nSide, x + nSide, rc.bottom);
        x += nSide;
    }
    m_rcCaption = VXRect(rc.left, rc.top, rc.right, rc.bottom - nSide);
    m_rcCaptionText = m_rcCaption;
    return 1;
}

CWString CDivantaPlayerControls::GetCaption() const
{
    const SPlayerControl& control = kPlayerControls[m_nSelected];
    return control.pszName ? Translate(control.pszName) : CommandText(control.nCommand, control.nParam);
}

int CDivantaPlayerControls::SetSelection(int nIndex)
{
    if (nIndex < 0 || nIndex >= kDivantaPlayerControlCount)
        return 0;
    m_nSelected = nIndex;
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
    return 1;
}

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

void CDivantaPlayerControls::Draw(HDC hdc)
{
    if (GetRect().IsRectEmpty())
        return;
    CDivantaTheme& theme = *GetOwner();
    const SDivantaSkinPlayerControls& skin = theme.GetSkin().GetPlayerControls();
    for (int i = 0; i < kDivantaPlayerControlCount; ++i) {
        const RECT rc = m_arcButtons[i].ToRECT();
        (void)theme.DrawSkinItem(hdc, skin.buttonBackground, rc, i == m_nSelected && IsActive() ? 1 : 0);
        (void)theme.DrawSkinItem(hdc, ControlPicture(skin, i), rc, 0);
    }
    if (IsActive())
        DrawCaption(hdc, theme.GetLayout().GetFont(kMainTextFont), GetCaption(), m_rcCaptionText.ToRECT(),
                    TextColor(theme.GetSkin().GetButtons().nTextColor), DT_CENTER | DT_BOTTOM);
}
