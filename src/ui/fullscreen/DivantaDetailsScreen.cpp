/*
 * Shows the details of the first file in a list: a picture on top, a menu below it and, while
 * expanded, rows of caption and value under the menu. Show takes in a rectangle, files and
 * expanded state, then rebuilds the rows and lays out the three areas; UpdateExpanded comes back
 * through Show when the focus changes that state. The screen's drawing and its scrolling both rely
 * on a row measuring its own wrapped height, so measuring and painting must use the same font,
 * format and caption width. The rows are also what the up and down actions walk through.
 */
#include "ui/fullscreen/DivantaDetailsScreen.h"

#include <algorithm>
#include <cmath>

#include "core/WStringArray.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/gdi/DeviceContext.h"
#include "platform/gdi/Text.h"
#include "platform/window/Paint.h"
#include "system/tools/Translation.h"
#include "ui/fullscreen/DivantaLayout.h"
#include "ui/fullscreen/DivantaMenuList.h"
#include "ui/fullscreen/DivantaPipObject.h"
#include "ui/fullscreen/DivantaTelevision.h"
#include "ui/fullscreen/DivantaTheme.h"
#include "ui/fullscreen/DivantaWnd.h"

namespace {

// Shares of the screen's height. At a height of 1000 the gaps are 10, and the picture takes 350
// while expanded or 550 while collapsed.
constexpr double kDetailsGapShare = 0.01;
constexpr double kDetailsPictureExpanded = 0.35;
constexpr double kDetailsPictureCollapsed = 0.55;
// The caption column is this many widths of "x", but no more than the share below of the row's
// inner width.
constexpr int kDetailsCaptionChars = 12;
constexpr double kDetailsCaptionShare = 0.37;
constexpr int kDetailsCaptionGap = 8;
constexpr char16_t kDetailsExposureSeparator[] = u" \u2022 ";
// A value wraps within its column ("1600 x 1200", a long file name broken between characters)
// and its row grows with it.
constexpr UINT kDetailsValueFormat = DT_LEFT | DT_TOP | DT_NOPREFIX | DT_WORDBREAK | DT_EDITCONTROL;

// The order here is the order on screen. The names are looked up in the library's field array, and
// one it does not know yields no row.
constexpr const char16_t* kImageFields[] = {u"Caption", u"Date",   u"Album",  u"Keywords",    u"People",
                                            u"Places",  u"Events", u"Rating", u"Last Played", u"Number Plays"};
// Kept apart from the other image fields because the combined exposure row goes between the two
// groups.
constexpr const char16_t* kImageFileFields[] = {u"File Type", u"Dimensions", u"File Size", u"Filename"};
constexpr const char16_t* kExposureFields[] = {u"Focal Length", u"Aperture", u"Shutter Speed", u"ISO"};
constexpr const char16_t* kVideoFields[] = {
    u"Tag Line",     u"Keywords",       u"Genre",     u"MPAA Rating", u"Description", u"Director",
    u"Actors",       u"Screenwriter",   u"Producer",  u"Studios",     u"Country",     u"Dimensions",
    u"Aspect Ratio", u"Video Standard", u"File Type", u"File Size",   u"Filename"};
constexpr const char16_t* kAudioFields[] = {
    u"Artist",      u"Album",      u"Date",       u"Genre",       u"Track #",   u"Composer",    u"Conductor",
    u"Orchestra",   u"Period",     u"Instrument", u"Style",       u"Soloists",  u"Last Played", u"Number Plays",
    u"Duration",    u"File Type",  u"File Size",  u"Compression", u"Bit Depth", u"Sample Rate", u"Channels",
    u"Replay Gain", u"Peak Level", u"BPM",        u"Filename"};

// Darkens towards black by scaling each channel; nothing behind the text is blended in. The
// default text colour (216, 232, 240) becomes (152, 163, 169) at 180 and (101, 109, 112) at 120.
COLORREF DetailsColor(uint32_t nColor, COLORREF crDefault, int nOpacity)
{
    const COLORREF cr = nColor == kDivantaNoColor ? crDefault : COLORREF(nColor);
    const auto Scale = [nOpacity](int n) { return n * nOpacity / 255; };
    return RGB(Scale(GetRValue(cr)), Scale(GetGValue(cr)), Scale(GetBValue(cr)));
}

} // namespace

CDivantaDetailsScreen::CDivantaDetailsScreen(CDivantaTheme* pTheme, CDivantaMenuList* pOwner)
    : CDivantaScreen(pTheme), m_pOwner(pOwner), m_fileMenu(pTheme, pOwner, this), m_files(GetHVDB())
{
}

CDivantaDetailsScreen::~CDivantaDetailsScreen()
{
    // The picture object was given a pointer to this screen when it was created, so it is hidden
    // while the screen still exists.
    if (CDivantaPipObject* pPip = GetPip())
        pPip->Hide();
}

CDivantaPipObject* CDivantaDetailsScreen::GetPip() const
{
    // The cast holds because ShowPicture puts nothing but a CDivantaPipObject into m_pip. The
    // result is null until then.
    return static_cast<CDivantaPipObject*>(m_pip.Get());
}

void CDivantaDetailsScreen::ShowPicture()
{
    CDivantaWnd* pWindow = GetOwner()->GetWindow();
    CDXCore* pEngine = pWindow ? &pWindow->GetEngine() : nullptr;
    CDXObject* pRoot = pEngine && pEngine->IsInitialized() ? pEngine->GetRoot() : nullptr;
    // Without a window, an initialised engine, a root or a picture area there is nothing to attach
    // to; each later Place tries again.
    if (!pRoot || m_rcPicture.IsRectEmpty())
        return;
    // A scene built anew has dropped the old object.
    if (!GetPip() || GetPip()->GetParent() != pRoot) {
        m_pip.Set(new CDivantaPipObject(pEngine, GetOwner(), this));
        (void)pRoot->AddChild(m_pip.Get());
    }
    // Called for a kept object as well as a new one, since this is how a changed rectangle reaches
    // it.
    GetPip()->ShowCurrent(&m_rcPicture);
}

int CDivantaDetailsScreen::Show(const VXRect* pRect, const CMediaInfoArray* pFiles, int nExpanded)
{
    // A null pointer or an nExpanded of -1 keeps the current value, so a caller can change one
    // thing and leave the rest.
    if (pRect)
        m_rcScreen = *pRect;
    if (pFiles)
        m_files = *pFiles;
    if (nExpanded != -1 && nExpanded != m_nExpanded) {
        m_nExpanded = nExpanded;
        // While the details have the focus the pointer passing over the list leaves it be.
        if (m_pOwner) {
            m_pOwner->RedrawAll();
            m_pOwner->SetHoverBehaviour(m_nExpanded == 0, m_nExpanded == 0);
        }
    }
    // Rows come before placement because Place gives the screen an empty rectangle when there are
    // none. Rebuilding also puts the selection and the scrolling back to the first row.
    BuildRows();
    Place();
    // The handle is checked because InvalidateRect with a null window would repaint every window
    // on the desktop.
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
    return 1;
}

int CDivantaDetailsScreen::UpdateExpanded()
{
    // Expanded while either the menu is shown or the rows have the focus, so moving between the
    // two does not collapse the screen. Show runs only on a real change, as it would otherwise
    // reset the selected row.
    const int nValue = m_fileMenu.IsShown() || IsActive() ? 1 : 0;
    if (nValue != m_nExpanded)
        (void)Show(nullptr, nullptr, nValue);
    return 1;
}

int CDivantaDetailsScreen::OnActiveChanged()
{
    (void)UpdateExpanded();
    // The selected row's highlight comes and goes with the focus.
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
    return 1;
}

void CDivantaDetailsScreen::BuildRows()
{
    // Everything is reset before the early return, so an empty list or a missing first file leaves
    // no old rows and no stale selection behind.
    m_aRows.clear();
    m_nFirstRow = 0;
    m_nSelectedRow = 0;
    if (m_files.GetCount() == 0 || !m_files.GetFileAt(0))
        return;
    const CWString strType = m_files.GetFieldByNameAt(0, u"Media Type");
    const SDivantaTelevisionServices& tv = GetDivantaTelevisionServices();
    const auto AddAll = [this](const auto& aFields) {
        for (const char16_t* pszField : aFields)
            AddFieldRow(m_files, 0, pszField);
    };
    if (strType == u"Image") {
        AddAll(kImageFields);
        // Exposure values share one row. Empty ones are skipped and the separator goes in only
        // once there is text, so "50 mm", an empty aperture and "1/60" give "50 mm • 1/60". If
        // nothing is found the text stays empty and AddDetailRow drops the row.
        CWString strExposure;
        for (const char16_t* pszField : kExposureFields) {
            const CWString strValue = m_files.GetFieldByNameAt(0, pszField, 1);
            if (strValue.IsEmpty())
                continue;
            if (strExposure.IsNotEmpty())
                strExposure += kDetailsExposureSeparator;
            strExposure += strValue;
        }
        // Flash adds only its translated name, and only when the value starts with a non-zero
        // number.
        if (ParseLeadingInt(m_files.GetFieldByNameAt(0, u"Flash").View()) != 0) {
            if (strExposure.IsNotEmpty())
                strExposure += kDetailsExposureSeparator;
            strExposure += Translate(u"Flash");
        }
        AddDetailRow(Translate(u"Exposure"), strExposure);
        AddAll(kImageFileFields);
    } else if (CMediaFile* pFile = m_files.GetFileAt(0);
               tv.fnIsTVChannelRecord(pFile) || tv.fnIsTVRecordingFile(pFile)) {
        // This branch comes before the video one, so a recording whose media type is Video gets
        // these two rows instead of the long video list.
        AddDetailRow(Translate(u"Duration"), tv.fnGetTVDurationText(pFile));
        AddFieldRow(m_files, 0, u"Description");
    } else if (strType == u"Video") {
        AddAll(kVideoFields);
    } else if (strType == u"Audio") {
        AddAll(kAudioFields);
    }
}

void CDivantaDetailsScreen::AddDetailRow(const CWString& strCaption, const CWString& strValue)
{
    // Empty values end here, so callers may pass whatever they found without checking it.
    if (strValue.IsEmpty())
        return;
    CWString strLower = strCaption;
    strLower.MakeLower();
    m_aRows.push_back(CDivantaDetailRow{strLower, strValue});
}

void CDivantaDetailsScreen::AddFieldRow(const CMediaInfoArray& files, int nFile, const CWString& strField)
{
    HVDB* pLibrary = files.GetDatabase();
    CFieldArray* pFields = pLibrary ? pLibrary->GetFieldArray() : nullptr;
    const CLibraryField* pField = pFields ? pFields->FindField(strField) : nullptr;
    // Emptiness is judged by the value read without the last argument, not by the text that is
    // displayed, so an empty field gets no row whatever its display form would be.
    if (!pField || files.GetFieldByNameAt(nFile, strField).IsEmpty())
        return;
    CWString strValue;
    if (pField->m_nDataType == TypeList) {
        // One value per line.
        const CWString strStored = files.GetFieldByNameAt(nFile, strField);
        int nStart = 0;
        // Parts are trimmed and empty ones left out. "jazz; blues;" has 12 characters: the parts
        // are 0 to 4, 5 to 11 and an empty one at 12, giving two lines. The last part sets nStart
        // past the length, which ends the loop.
        while (nStart <= strStored.GetLength()) {
            int nEnd = strStored.Find(u';', nStart);
            if (nEnd < 0)
                nEnd = strStored.GetLength();
            CWString strPart = strStored.Mid(nStart, nEnd - nStart);
            strPart.Trim();
            if (strPart.IsNotEmpty())
                strValue += (strValue.IsEmpty() ? CWString() : CWString(u"\r\n")) + strPart;
            nStart = nEnd + 1;
        }
    } else {
        strValue = files.GetFieldByNameAt(nFile, strField, 1);
    }
    AddDetailRow(pField->GetDisplayName(true), strValue);
}

int CDivantaDetailsScreen::GetCaptionWidth(int nWidth) const
{
    // With an "x" 10 wide the column wants 120. An inner width of 400 allows 148, so it gets 120;
    // a width of 300 allows only 111, so it gets 111. GetSize and Draw both pass the width inside
    // the margins, which keeps their wrapping the same.
    const SIZE size = MeasureDivantaText(GetOwner()->GetLayout().GetFont(kDivantaMediumFont), CWString(u"x"));
    const int nChars = kDetailsCaptionChars * int(size.cx);
    return std::min(nChars, int(std::lround(kDetailsCaptionShare * nWidth)));
}

int CDivantaDetailRow::GetSize(CDivantaTheme& theme, const CDivantaDetailsScreen& screen, int nRowWidth) const
{
    const RECT& rcMargins = theme.GetSkin().GetList().rcMargins;
    const int nArea = nRowWidth - int(rcMargins.left + rcMargins.right);
    // The value's width is kept to at least 1, so a very narrow row still gives DrawTextW a usable
    // width to wrap in.
    RECT rcValue{0, 0, std::max(1, nArea - screen.GetCaptionWidth(nArea)), 0};
    const int nLine = theme.GetLayout().GetTextHeight(kDivantaMediumFont);
    // One line is both the minimum height and the fallback when no device context can be created.
    int nText = nLine;
    if (HDC hdc = CreateCompatibleDC(nullptr)) {
        const HGDIOBJ hOld = SelectObject(hdc, theme.GetLayout().GetFont(kDivantaMediumFont));
        // DT_CALCRECT measures without drawing and the call returns the wrapped height. The other
        // flags must stay those that Draw uses, or rows would overlap or leave gaps.
        nText = std::max(nLine, DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strValue.GetString()), -1, &rcValue,
                                          kDetailsValueFormat | DT_CALCRECT));
        (void)SelectObject(hdc, hOld);
        (void)DeleteDC(hdc);
    }
    return nText + int(rcMargins.top + rcMargins.bottom);
}

void CDivantaDetailRow::Draw(HDC hdc, CDivantaTheme& theme, const CDivantaDetailsScreen& screen,
                             const RECT& rcRow) const
{
    // The value is written in whatever font and background mode the device context has, so the
    // caller must have selected the medium font and transparent mode first.
    const SDivantaSkinList& list = theme.GetSkin().GetList();
    const RECT rcArea{rcRow.left + int(list.rcMargins.left), rcRow.top + int(list.rcMargins.top),
                      rcRow.right - int(list.rcMargins.right), rcRow.bottom - int(list.rcMargins.bottom)};
    const int nCaption = screen.GetCaptionWidth(rcArea.right - rcArea.left);
    RECT rcValue = rcArea;
    rcValue.left += nCaption;
    (void)SetTextColor(hdc, DetailsColor(list.nTextColor, RGB(216, 232, 240), 180));
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strValue.GetString()), -1, &rcValue, kDetailsValueFormat);
    // The caption is right-aligned and stops short of the value. With a column of 120 it ends at
    // 112 and the value begins at 120.
    RECT rcCaption{rcArea.left, rcArea.top, rcArea.left + nCaption - kDetailsCaptionGap, rcArea.bottom};
    (void)SetTextColor(hdc, DetailsColor(list.nTextColor, RGB(216, 232, 240), 120));
    // A caption too long for its column ("duration" on a narrow screen) is written smaller, so
    // that it is read whole; only one too long even in the smallest font is cut.
    const CDivantaLayout& layout = theme.GetLayout();
    const int nFont = CaptionFont(hdc, layout, int(rcCaption.right - rcCaption.left));
    // On the middle of the value's first line.
    rcCaption.top += (layout.GetTextHeight(kDivantaMediumFont) - layout.GetTextHeight(nFont)) / 2;
    // Selected for the caption only; the old font is put back afterwards because the next row's
    // value relies on it.
    const HGDIOBJ hOldFont = SelectObject(hdc, layout.GetFont(nFont));
    (void)DrawTextW(hdc, reinterpret_cast<LPCWSTR>(strCaption.GetString()), -1, &rcCaption,
                    DT_RIGHT | DT_TOP | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    (void)SelectObject(hdc, hOldFont);
}

int CDivantaDetailRow::CaptionFont(HDC hdc, const CDivantaLayout& layout, int nWidth) const
{
    // Tries the medium font and then each lower index until the caption fits. Index 0 is returned
    // without measuring, as there is nothing further to fall back to; the ellipsis in Draw handles
    // what is still too long.
    for (int nFont = kDivantaMediumFont; nFont > 0; --nFont) {
        SIZE size{0, 0};
        const HGDIOBJ hOld = SelectObject(hdc, layout.GetFont(nFont));
        (void)GetTextExtentPoint32W(hdc, reinterpret_cast<LPCWSTR>(strCaption.GetString()), strCaption.GetLength(),
                                    &size);
        (void)SelectObject(hdc, hOld);
        if (size.cx <= nWidth)
            return nFont;
    }
    return 0;
}

const CDivantaSkinItem& CDivantaDetailsScreen::HighlightItem() const
{
    const SDivantaSkinList& list = GetOwner()->GetSkin().GetList();
    // A skin without a selection item gets the list's background as its highlight.
    return list.selection.IsEmpty() ? list.background : list.selection;
}

void CDivantaDetailsScreen::Place()
{
    const VXRect& rc = m_rcScreen;
    const int nHeight = rc.Height();
    const int nGap = int(nHeight * kDetailsGapShare);
    const int nPicture = int(nHeight * (m_nExpanded ? kDetailsPictureExpanded : kDetailsPictureCollapsed));
    // Must be set before ShowPicture runs below, which reads it.
    m_rcPicture = rc.IsRectEmpty() ? VXRect() : VXRect(rc.left, rc.top, rc.right, rc.top + nPicture);
    int nTop = rc.top + nPicture + nGap;
    int nMenu = m_fileMenu.GetLineHeight();
    // A negative line height gives the menu all the space that is left. The top of the rows then
    // lands at or below the bottom edge, so they get no area.
    if (nMenu < 0)
        nMenu = rc.bottom - nTop;
    const VXRect rcMenu = rc.IsRectEmpty() ? VXRect()
                                           : VXRect(rc.left, nTop, rc.right, std::min(rc.bottom, nTop + nMenu));
    (void)m_fileMenu.Update(rcMenu, m_nExpanded, 1, m_nExpanded);
    ShowPicture();
    nTop += nMenu + nGap;
    // Rows need the expanded state and some height left under the menu; otherwise their area is
    // empty and Draw skips them.
    m_rcRows = m_nExpanded && !rc.IsRectEmpty() && nTop < rc.bottom ? VXRect(rc.left, nTop, rc.right, rc.bottom)
                                                                    : VXRect();
    // The rows are focusable only while they show.
    (void)SetRect(m_aRows.empty() ? VXRect() : m_rcRows);
}

int CDivantaDetailsScreen::HandleAction(int nAction, int /*nParam*/)
{
    if (nAction == eDivantaActionUp) {
        // Up from the first row hands the focus to the menu above.
        if (m_nSelectedRow == 0)
            return m_fileMenu.ActivateScreen();
        --m_nSelectedRow;
    } else if (nAction == eDivantaActionDown) {
        // Down on the last row, or with no rows at all, counts as handled and changes nothing.
        // This keeps the selection a valid index for the scrolling below.
        if (m_nSelectedRow + 1 >= int(m_aRows.size()))
            return 1;
        ++m_nSelectedRow;
    } else {
        // Zero tells the caller that the action was not handled here.
        return 0;
    }
    ScrollToSelectedRow();
    if (CDivantaWnd* pWindow = GetOwner()->GetWindow(); pWindow && pWindow->GetHwnd())
        (void)::InvalidateRect(pWindow->GetHwnd(), nullptr, FALSE);
    return 1;
}

void CDivantaDetailsScreen::ScrollToSelectedRow()
{
    // When the selection moves above the visible part, the selected row becomes the top one.
    m_nFirstRow = std::min(m_nFirstRow, m_nSelectedRow);
    CDivantaTheme& theme = *GetOwner();
    const auto Extent = [&] {
        int nHeight = 0;
        for (int i = m_nFirstRow; i <= m_nSelectedRow; ++i)
            nHeight += m_aRows[size_t(i)].GetSize(theme, *this, m_rcRows.Width());
        return nHeight;
    };
    // Drops rows from the top until the selected one fits whole. With heights 30, 30 and 60, an
    // area of 100 and the third row selected, 120 is too much, so the first row goes and 90 fits.
    // A row taller than the area ends up as the top one, where the loop stops.
    while (m_nFirstRow < m_nSelectedRow && Extent() > m_rcRows.Height())
        ++m_nFirstRow;
}

void CDivantaDetailsScreen::Draw(HDC hdc)
{
    if (m_rcScreen.IsRectEmpty())
        return;
    m_fileMenu.OnFrame();
    m_fileMenu.Draw(hdc);
    if (m_rcRows.IsRectEmpty() || m_files.GetCount() == 0 || !m_files.GetFileAt(0))
        return;
    CDivantaTheme& theme = *GetOwner();
    HGDIOBJ hOldFont = SelectObject(hdc, theme.GetLayout().GetFont(kDivantaMediumFont));
    (void)SetBkMode(hdc, TRANSPARENT);
    // Saved before clipping so that the restore after the loop lifts the clip and undoes the rows'
    // text colours.
    const int nSave = SaveDC(hdc);
    (void)IntersectClipRect(hdc, m_rcRows.left, m_rcRows.top, m_rcRows.right, m_rcRows.bottom);
    int nTop = m_rcRows.top;
    // Starts at the scrolled position and stops at the first row that would begin below the area.
    // A row that only partly fits is still drawn and cut by the clip.
    for (size_t i = size_t(m_nFirstRow); i < m_aRows.size() && nTop < m_rcRows.bottom; ++i) {
        const CDivantaDetailRow& row = m_aRows[i];
        const int nRow = row.GetSize(theme, *this, m_rcRows.Width());
        // The row the arrows stand on wears the list's highlight while the rows have the focus.
        if (int(i) == m_nSelectedRow && IsActive())
            (void)theme.DrawSkinItem(hdc, HighlightItem(), RECT{m_rcRows.left, nTop, m_rcRows.right, nTop + nRow}, 1);
        // Drawn after the highlight so that the text lies on top of it.
        row.Draw(hdc, theme, *this, RECT{m_rcRows.left, nTop, m_rcRows.right, nTop + nRow});
        nTop += nRow;
    }
    (void)RestoreDC(hdc, nSave);
    (void)SelectObject(hdc, hOldFont);
}
