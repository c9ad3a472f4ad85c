/*
 * A row of captions drawn around a current entry, which is larger than the others and stays in the
 * middle of the rectangle, or starts at its quarter, while the row moves under it. Update builds
 * the entries and keeps one list item for each; the items hold no data and look up size, place and
 * text in the entry of their index. A change of selection runs through SetSelection, which
 * announces it and lays the row out again. OnLayout has to write the entries' rectangles before
 * the list is laid out, because the items report those. OnFrame carries out an activation that
 * waits for the selection to rest.
 */
#include "ui/fullscreen/DivantaRoller.h"

#include <algorithm>
#include <cmath>

#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "ui/framework/DrawContext.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaOptionsPage.h"
#include "ui/fullscreen/DivantaScreenObjectList.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

constexpr int kRollerEntryPadding = 48;
// Shares of the roller's width: at 1000 pixels the gap between neighbours is 2 pixels and the seam
// after the last entry 75.
constexpr double kRollerGapShare = 0.0025;
constexpr double kRollerSeamShare = 0.075;

COLORREF EntryColor(uint32_t nColor)
{
    return nColor == kDivantaNoColor ? RGB(255, 255, 255) : COLORREF(nColor);
}

// The entry's picture seen through at that opacity: its premultiplied pixels scaled as one, so
// that what lies behind shows through instead of the text turning dark.
void FadePicture(VXPaintImage& image, double fOpacity)
{
    uint32_t* pBits = image.GetBits();
    if (!pBits || fOpacity >= 1.0)
        return;
    // GDI may still hold drawing calls in its batch; they must reach the bitmap before its bits
    // are read and written directly.
    GdiFlush();
    // Opacity in 256ths: 0.5 gives 128, so a channel of 200 becomes 200 * 128 >> 8 = 100.
    const auto nScale = uint32_t(std::lround(std::clamp(fOpacity, 0.0, 1.0) * 256.0));
    const size_t nPixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
    for (size_t i = 0; i < nPixels; ++i) {
        const uint32_t n = pBits[i];
        const auto Channel = [&](int nShift) { return (((n >> nShift) & 0xFFU) * nScale >> 8) << nShift; };
        pBits[i] = Channel(24) | Channel(16) | Channel(8) | Channel(0);
    }
}

} // namespace

CDivantaRoller::CDivantaRoller(CDivantaTheme* pTheme, CDivantaRoller* pParent, int nSizeLevel)
    : CDivantaScreen(pTheme), m_pParent(pParent), m_nSizeLevel(nSizeLevel)
{
    // Without wrapping, OnLayout does not show the last entry again to the left of the first.
    if (pParent && pTheme->GetOptions().UsesStandardNavigation())
        m_bWraps = 0;
    // Hidden until its first placement.
    SetFocusable(1);
}

CDivantaRoller::~CDivantaRoller()
{
    // The list leaves the screen stack as it goes, which tells this roller of its focus
    // again: the roller no longer holds it by then.
    m_spList.reset();
}

CDivantaRollerItem* CDivantaRoller::GetEntry(int nIndex) const
{
    return nIndex >= 0 && nIndex < GetEntryCount() ? m_aEntries[size_t(nIndex)].get() : nullptr;
}

CWString CDivantaRoller::GetCurrentCaption() const
{
    const CDivantaRollerItem* pEntry = GetCurrentEntry();
    return pEntry ? pEntry->m_strCaption : CWString();
}

int CDivantaRoller::Update(const VXRect& rc, int bRebuild, int bShow, int bUpdateWhenHidden)
{
    if (bRebuild) {
        m_aEntries.clear();
        m_nSelected = -1;
        // Without a rectangle only a roller with a parent builds its entries; another one stays
        // empty with selection -1.
        if (!rc.IsRectEmpty() || m_pParent) {
            BuildEntries(m_aEntries, m_nSelected);
            m_nSelected = m_aEntries.empty() ? 0 : std::clamp(m_nSelected, 0, GetEntryCount() - 1);
            if (m_bHasBackEntries) {
                // Two entries go in front, so the selection moves with its entry: 3 becomes 5. The
                // blank is inserted first and Back before it, which gives Back, blank, then the
                // rest.
                if (m_nSelected >= 0)
                    m_nSelected += 2;
                m_aEntries.insert(m_aEntries.begin(),
                                  std::make_unique<CDivantaRollerItem>(kDivantaRollerBlankId, CWString(u" ")));
                m_aEntries.insert(m_aEntries.begin(),
                                  std::make_unique<CDivantaRollerItem>(kDivantaRollerBackId, Translate(u"Back")));
            }
        }
    }
    m_bUpdateWhenHidden = bUpdateWhenHidden;
    if (bShow && !rc.IsRectEmpty()) {
        // The list is made at the first showing with a real rectangle; until then ActivateScreen
        // answers 0. Freeform lets each item name its own rectangle, and the list takes neither
        // focus nor clicks.
        if (!m_spList) {
            m_spList = std::make_unique<CDivantaScreenObjectList>(GetOwner());
            CDivantaScreenObjectList& list = *m_spList;
            list.SetStyle(kDivantaStyleFreeform);
            list.SetComputeScrollRange(false);
            (void)list.SetHorizontal(true);
            list.SetShowScrollBar(false);
            list.SetFocusable(0);
            list.SetClickable(0);
            AfterLayout();
        }
        // The item count must match the entries before anything is selected or laid out, since
        // items find their entry by index.
        SyncListItems();
        // While this is set, a selection put back after a rebuild is not reported to the entry as
        // newly focused.
        m_bSelecting = 1;
        (void)SetSelection(m_nSelected);
        m_bSelecting = 0;
        (void)SetRect(rc);
        // SetSelection has already laid the row out, but with the former rectangle.
        Relayout();
    } else if (m_spList) {
        // A list that exists is kept in step with the entries even when nothing is to be shown.
        SyncListItems();
        (void)SetRect(rc);
        Relayout();
    }
    return 1;
}

void CDivantaRoller::SyncListItems()
{
    CDivantaScreenObjectList& list = *m_spList;
    // Only the number matters, as items are interchangeable; adding and removing at the end leaves
    // the other indices alone.
    while (list.GetCount() < GetEntryCount())
        (void)list.AddItem(new CDivantaRollerListItem(GetOwner(), this));
    while (list.GetCount() > GetEntryCount())
        (void)list.RemoveItem(list.GetCount() - 1);
}

int CDivantaRoller::SetSelection(int nIndex)
{
    if (m_aEntries.empty())
        return 0;
    nIndex = std::clamp(nIndex, 0, GetEntryCount() - 1);
    const bool bChanged = nIndex != m_nSelected;
    m_nSelected = nIndex;
    if (bChanged)
        LogLine(eLogGeneral, u"Divanta", u"Roller entry '%s'", GetCurrentCaption());
    // Selecting the current entry again still announces it, except during Update. A waiting
    // activation is dropped first, because OnSelectionChanged may start a new one.
    if (bChanged || !m_bSelecting) {
        m_nRestIndex = -1;
        OnSelectionChanged(nIndex);
    }
    Relayout();
    return bChanged ? 1 : 0;
}

void CDivantaRoller::OnSelectionChanged(int nNew)
{
    m_nSelected = nNew;
    CDivantaRollerItem* pEntry = GetEntry(nNew);
    // The entry is asked first, and a non-zero answer ends the matter here.
    if (m_bSelecting || !pEntry || pEntry->OnFocused(GetOwner()))
        return;
    const bool bSubRoller = m_pParent && GetOwner()->GetOptions().UsesStandardNavigation();
    // Resting on Back is enough to leave: after the delay OnFrame activates it, and
    // ActivateCurrent then hands the focus to the parent.
    if (bSubRoller && pEntry->m_nKind == kDivantaRollerBackId) {
        ActivateSelectionAfter(kDivantaRollerRestMs);
        return;
    }
    if (bSubRoller && pEntry->m_nKind == kDivantaRollerBlankId)
        return;
    OnEntryFocused(*pEntry);
}

int CDivantaRoller::ActivateCurrent()
{
    CDivantaRollerItem* pEntry = GetCurrentEntry();
    if (!pEntry || pEntry->OnChosen(GetOwner()))
        return 1;
    const bool bSubRoller = m_pParent && GetOwner()->GetOptions().UsesStandardNavigation();
    if (bSubRoller && (pEntry->m_nKind == kDivantaRollerBackId || pEntry->m_nKind == kDivantaRollerBlankId)) {
        (void)m_pParent->ActivateScreen();
        return 1;
    }
    ExecuteEntry(*pEntry);
    return 1;
}

int CDivantaRoller::ActivateScreen()
{
    return m_spList ? GetOwner()->GetScreens().Activate(this) : 0;
}

int CDivantaRoller::HandleAction(int nAction, int nParam)
{
    const bool bStandard = GetOwner()->GetOptions().UsesStandardNavigation() != 0;
    switch (nAction) {
    case eDivantaActionActivate:
        return ActivateCurrent();
    case 12:
        return Step(nParam <= 0 ? 1 : -1), 1;
    case eDivantaActionPageUp:
    case eDivantaActionPageDown:
        // A parent's flag counts for its sub-roller too, so page actions reach the menu list from
        // either.
        if (m_bForwardPageActions || (m_pParent && m_pParent->m_bForwardPageActions))
            return GetOwner()->GetMenuList().HandleAction(nAction, 0), 1;
        if (!bStandard)
            (void)Step(nParam <= 0 ? 3 : -3);
        return 1;
    case 1:
        // Stepping back from the first entry leaves for the parent, provided that one has a list
        // to activate; otherwise it is an ordinary step.
        if (bStandard && m_nSelected == 0 && m_pParent && m_pParent->HasList())
            return m_pParent->ActivateScreen(), 1;
        return Step(-1), 1;
    case 2:
        return Step(1), 1;
    default:
        return 0;
    }
}

POINT CDivantaRoller::GetLeavingPoint(int dx, int dy) const
{
    const CDivantaRollerItem* pEntry = GetCurrentEntry();
    if (!pEntry || pEntry->m_rect.IsRectEmpty())
        return CDivantaScreen::GetLeavingPoint(dx, dy);
    // Measured from the current entry rather than the whole roller, so the focus leaves from where
    // the user sees it.
    return DivantaPointPast(pEntry->m_rect, dx, dy);
}

int CDivantaRoller::Step(int nDelta)
{
    const int nOld = m_nSelected;
    // At least 1, so that the remainder below does not divide by zero in an empty roller.
    const int nCount = std::max(1, GetEntryCount());
    int nNew = nOld + nDelta;
    bool bAtStart = false;
    // Only a step after a pause goes round the ends; steps in quick succession stop there. With 5
    // entries, one step on from 4 gives 5 % 5 = 0 after a pause, but is held at 4 in a quick run.
    if (m_stepTimer.ElapsedMs() > kDivantaRollerWrapMs) {
        nNew %= nCount;
        // The remainder of a negative number is negative in C++: one step back from 0 gives -1,
        // which becomes the last index.
        while (nNew < 0)
            nNew += nCount;
        bAtStart = nNew == 0;
    } else {
        nNew = std::clamp(nNew, 0, nCount - 1);
        bAtStart = nNew < 1;
    }
    // Going round from the last entry lands on the index GetFirstEntryIndex names instead of 0.
    // Stepping back from 2 skips the blank at 1 and lands on Back.
    if (bAtStart && nOld == nCount - 1 && nCount > 2)
        nNew = std::clamp(GetFirstEntryIndex(), 0, nCount - 1);
    else if (m_bHasBackEntries && nNew == 1 && nOld == 2)
        nNew = 0;
    (void)SetSelection(nNew);
    // Restarted even by a step that did not move, so a steady run of quick steps stays at the end.
    m_stepTimer.Restart();
    return 1;
}

void CDivantaRoller::ActivateSelectionAfter(double fMs)
{
    // Only notes the entry and the time; OnFrame does the activation, and a later call replaces
    // this one.
    m_nRestIndex = m_nSelected;
    m_fRestMs = fMs;
    m_restTimer.Restart();
}

void CDivantaRoller::OnFrame()
{
    if (m_nRestIndex < 0)
        return;
    if (m_restTimer.ElapsedMs() < m_fRestMs) {
        // The frames go on until the rest is over.
        GetOwner()->GetEngine().NoteSceneMoving();
        return;
    }
    const int nIndex = m_nRestIndex;
    // Cleared before the action runs, so it fires once and a rest started by the action itself is
    // kept.
    m_nRestIndex = -1;
    // The activation is dropped if the selection has moved on or the roller is no longer shown.
    if (nIndex == m_nSelected && IsShown())
        (void)HandleAction(eDivantaActionActivate, 0);
}

int CDivantaRoller::OnActiveChanged()
{
    if (!IsActive() && m_pParent)
        m_pParent->OnChildClosed(this);
    // The entries look different with the focus.
    if (m_spList)
        m_spList->MarkAllDirty();
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
    return 1;
}

int CDivantaRoller::GetLineHeight() const
{
    // The font number is the level plus 2 for levels 0 to 2, the same number GetEntryFont starts
    // from for the current entry, so the line is high enough for the larger text.
    const int nFont = m_nSizeLevel == 0 ? 2 : m_nSizeLevel == 2 ? 4 : 3;
    const RECT& rcMargins = GetOwner()->GetSkin().GetList().rcMargins;
    return GetOwner()->GetLayout().GetTextHeight(nFont) + int(rcMargins.top + rcMargins.bottom);
}

HFONT CDivantaRoller::GetEntryFont(bool bSelected) const
{
    return GetOwner()->GetLayout().GetFont(std::clamp(m_nSizeLevel + (bSelected ? 2 : 1), 0, kDivantaFontCount - 1));
}

int CDivantaRoller::MeasureEntry(int nIndex) const
{
    const CDivantaRollerItem* pEntry = GetEntry(nIndex);
    if (!pEntry)
        return 0;
    const RECT& rcMargins = GetOwner()->GetSkin().GetList().rcMargins;
    // The current entry is measured in its larger font, so a change of selection alters the widths
    // of two entries and the row has to be laid out anew.
    const SIZE size = MeasureDivantaText(GetEntryFont(nIndex == m_nSelected), pEntry->m_strCaption);
    return int(size.cx + rcMargins.left + rcMargins.right) + kRollerEntryPadding;
}

void CDivantaRoller::Relayout()
{
    // Goes first: the list's Layout below asks the items for the rectangles written here.
    OnLayout();
    if (m_spList) {
        // The list scrolls to its own selection when laid out; the current entry is always placed
        // in view, so the list must not keep another one.
        (void)m_spList->SetSelection(m_nSelected, false);
        // The current entry's look and size change every entry's place.
        m_spList->MarkAllDirty();
        (void)m_spList->Layout(&GetRect());
    }
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
}

void CDivantaRoller::OnLayout()
{
    // An empty rectangle means not yet placed, and the later passes rely on that. A hidden roller
    // that need not update keeps them all empty.
    for (auto& spEntry : m_aEntries)
        spEntry->m_rect = VXRect();
    if (!m_bUpdateWhenHidden && !IsShown())
        return;
    const VXRect& rc = GetRect();
    const int nCount = GetEntryCount();
    if (rc.IsRectEmpty() || nCount == 0)
        return;
    const int nWidth = rc.Width();
    const int nCurrent = std::max(m_nSelected, 0);
    // Centred on the current entry: in a width of 1000 an entry of 200 starts 400 from the left
    // edge.
    int x = m_bLeftAnchored ? rc.left + nWidth / 4 : rc.left + nWidth / 2 - MeasureEntry(nCurrent) / 2;
    const int nGap = int(kRollerGapShare * nWidth);
    const int nSeam = int(kRollerSeamShare * nWidth);
    // The wider seam follows the last entry and marks where the row begins again.
    const auto GapAfter = [&](int nIndex) { return nIndex == nCount - 1 ? nSeam : nGap; };
    for (int i = nCurrent; i < nCount; ++i) {
        const int nEntry = MeasureEntry(i);
        // To the right, an entry is taken while at least about a quarter of it fits: one 200 wide
        // may start up to 50 before the right edge.
        if (x + int(std::lround(nEntry / 4.0)) > rc.right)
            break;
        m_aEntries[size_t(i)]->m_rect = VXRect(x, rc.top, x + nEntry, rc.bottom);
        x += nEntry + GapAfter(i);
    }
    int nLeftEdge = m_aEntries[size_t(nCurrent)]->m_rect.left;
    for (int k = 1; k < nCount; ++k) {
        // To the left the row runs backwards round the ring: with 5 entries and 1 current it tries
        // 0, 4, 3, 2.
        const int i = ((nCurrent - k) % nCount + nCount) % nCount;
        CDivantaRollerItem& entry = *m_aEntries[size_t(i)];
        const int nEntry = MeasureEntry(i);
        const int nRight = nLeftEdge - GapAfter(i);
        // Stops at the last entry if the roller does not wrap, at an entry the first pass has
        // placed, or when less than about a quarter would show.
        if ((!m_bWraps && i == nCount - 1) || !entry.m_rect.IsRectEmpty() || nRight - nEntry / 4 < rc.left)
            break;
        entry.m_rect = VXRect(nRight - nEntry, rc.top, nRight, rc.bottom);
        nLeftEdge = entry.m_rect.left;
    }
    // What neither pass took follows on the right in ring order, so no entry is left without a
    // place. With 3 current, 3 and 4 placed to the right and 2 and 1 to the left, 0 comes after 4.
    for (int j = 0; j < nCount; ++j) {
        CDivantaRollerItem& entry = *m_aEntries[size_t((nCurrent + j) % nCount)];
        if (!entry.m_rect.IsRectEmpty())
            continue;
        const int nEntry = MeasureEntry((nCurrent + j) % nCount);
        entry.m_rect = VXRect(x, rc.top, x + nEntry, rc.bottom);
        x += nEntry + nGap;
    }
}

void CDivantaRoller::Draw(HDC hdc)
{
    if (m_spList && !GetRect().IsRectEmpty() && !m_aEntries.empty())
        m_spList->Draw(hdc);
}

int CDivantaRollerListItem::Draw(int nWidth, int nHeight, VXPaintImage* pImage)
{
    const CDivantaRollerItem* pEntry = m_pRoller->GetEntry(GetIndex());
    if (!pImage || !pEntry)
        return 0;
    const bool bActive = m_pRoller->IsActive() != 0;
    const bool bCurrent = GetIndex() == m_pRoller->GetSelectedIndex();
    // Without the focus, the current entry looks selected only if the roller keeps that look; the
    // background is drawn only with the focus.
    const bool bSelected = bCurrent && (bActive || m_pRoller->KeepsSelectionLook());
    const SDivantaSkinList& list = m_pTheme->GetSkin().GetList();
    HDC hdc = pImage->GetDC();
    RECT rc{0, 0, nWidth, nHeight};
    if (bSelected && bActive)
        (void)m_pTheme->DrawSkinItem(hdc, list.background, rc, 1);
    (void)SetBkMode(hdc, TRANSPARENT);
    (void)SetTextColor(hdc, EntryColor(bSelected ? list.nSelectedTextColor : list.nTextColor));
    CWString strText = pEntry->m_strCaption;
    if (!bSelected && !bActive)
        strText.MakeLower();
    // The font goes by bCurrent, not bSelected, to match MeasureEntry, which set the width of this
    // picture.
    HGDIOBJ hOld = SelectObject(hdc, m_pRoller->GetEntryFont(bCurrent));
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strText.GetString()), -1, &rc,
                    DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    (void)SelectObject(hdc, hOld);
    // Done last, as it scales the finished pixels: full for the selected entry, half for the
    // others in an active roller, a quarter in an inactive one.
    FadePicture(*pImage, bSelected ? 1.0 : bActive ? 0.5 : 0.25);
    return 1;
}

SIZE CDivantaRollerListItem::GetSize(const VXRect& /*rcView*/)
{
    return SIZE{m_pRoller->MeasureEntry(GetIndex()), m_pRoller->GetRect().Height()};
}

VXRect CDivantaRollerListItem::GetRect() const
{
    const CDivantaRollerItem* pEntry = m_pRoller->GetEntry(GetIndex());
    // Holds what the last OnLayout wrote; an item whose entry is gone reports an empty rectangle.
    return pEntry ? pEntry->m_rect : VXRect();
}
