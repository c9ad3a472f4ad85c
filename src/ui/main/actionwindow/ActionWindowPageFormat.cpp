/*
 * Turns the action window's files into a title and lines of text and shows them in a one-column
 * list that fills the page. Update asks DescribeFileFormat, which goes to the installed service
 * or, without one, to the library fields, and hands the result to the list's Fill. The list keeps
 * the title, the text and the row count, so the page's title, copied text and preferred height are
 * all read back from it. It exists only between a successful Create and Destroy, which is why the
 * page methods test for it first.
 */
#include "ui/main/actionwindow/ActionWindowPageFormat.h"

#include <algorithm>

#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "platform/controls/ListView.h"
#include "system/modules/FieldNames.h"
#include "system/tools/Translation.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPageTag.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr int kRowHeight = 18;
constexpr int kColumnInset = 4;
constexpr DWORD kFormatListStyle = LVS_REPORT | LVS_SINGLESEL;

// The function-local static is built on first use, so a service can be set even while other files'
// globals are still being initialised.
FFileFormatService& FormatService()
{
    static FFileFormatService s_fnService;
    return s_fnService;
}

// The default: the file's technical fields as the library shows them.
bool DescribeByFields(const CMediaInfoArray& files, CWString& strTitle, CWString& strText)
{
    if (files.GetCount() == 0)
        return false;
    // A single entry that yields no file takes the same path as a selection of several.
    CMediaFile* pFile = files.GetCount() == 1 ? files.GetFileAt(0) : nullptr;
    if (!pFile) {
        strTitle = Translate(u"Format");
        strText = Translate(u"Only available for single selections");
        return true;
    }
    strTitle = pFile->GetString(kFieldFileType);
    strTitle.MakeUpper();
    strText.Empty();
    for (const char16_t* pszField :
         {kFieldCompression, kFieldBitrate, kFieldSampleRate, kFieldChannels, kFieldBitDepth, kFieldDuration}) {
        const CWString strValue = pFile->GetString(pszField, kValueDisplay);
        // A field without a value gets no line. The line break goes before each line but the
        // first, so the text never ends in one; Fill keeps empty lines and would show it as a
        // blank row.
        if (strValue.IsNotEmpty())
            strText += (strText.IsEmpty() ? CWString() : CWString(u"\n")) + Translate(pszField) + u": " + strValue;
    }
    if (strText.IsEmpty())
        strText = Translate(u"n/a");
    return true;
}

} // namespace

// A list already on screen is not refilled; the new service is first asked at the next
// DescribeFileFormat call.
void SetFileFormatService(FFileFormatService fnService)
{
    FormatService() = std::move(fnService);
}

bool DescribeFileFormat(const CMediaInfoArray& files, CWString& strTitle, CWString& strText)
{
    return FormatService() ? FormatService()(files, strTitle, strText) : DescribeByFields(files, strTitle, strText);
}

// ---- The list

bool CFormatInfoList::CreateList(const VXWndRef& refParent)
{
    // The size is only a starting value, since LayoutChildren moves the list to the page's area.
    if (!CreateWithStyle(refParent, kFormatListStyle, VXRect(0, 0, 100, 100), 0))
        return false;
    editable = 0;
    ApplyActionListColours(colours);
    // Set here so that the page has a title before the first Fill.
    m_strTitle = Translate(u"Format");
    return true;
}

void CFormatInfoList::Fill(const CWString& strTitle, const CWString& strText)
{
    m_strTitle = strTitle;
    m_strText = strText;
    DeleteAllItems();
    DeleteAllColumns();
    // The column takes the client width less 4, so 300 gives 296; the clamp keeps a client area
    // narrower than 4 from giving a negative width.
    InsertColumn(strTitle.GetString(), 0, 0, std::max(GetClientRect().Width() - kColumnInset, 0));
    CWStringArray aLines;
    aLines.Split(strText.View(), u"\n", false, ESplitEmpty::Keep);
    m_nRows = 0;
    for (CWString strLine : aLines) {
        // A loop rather than one test, so several trailing carriage returns go as well.
        while (strLine.GetLength() > 0 && strLine[strLine.GetLength() - 1] == u'\r')
            strLine = strLine.Left(strLine.GetLength() - 1);
        // The counter is the insert position and ends as the row count that the preferred height
        // is worked out from.
        InsertTextItem(m_nRows++, strLine);
    }
    EnsureIndexVisible(0);
    Invalidate();
}

// Repeats Fill's width rule, so the column follows the pane when it is resized without new
// content.
void CFormatInfoList::OnSize(UINT nType, int cx, int cy)
{
    VXListCtrl::OnSize(nType, cx, cy);
    SetColumnWidth(0, std::max(GetClientRect().Width() - kColumnInset, 0));
}

// ---- The page

CActionWindowPageFormat::CActionWindowPageFormat(CActionWindowPane& pane) : CActionWindowPageBase(pane)
{
}

CActionWindowPageFormat::~CActionWindowPageFormat() = default;

HWND CActionWindowPageFormat::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (hWnd) {
        // A list that cannot be created does not fail the page: m_spList stays null, the window is
        // still returned, and the page asks for a height of 0.
        auto spList = MakeVXWnd<CFormatInfoList>();
        if (spList->CreateList(VXWndRef::FromWnd(this)))
            m_spList = std::move(spList);
    }
    return hWnd;
}

bool CActionWindowPageFormat::Destroy()
{
    // The list goes first, while the page window it was created in still exists.
    m_spList.reset();
    return CActionWindowPageBase::Destroy();
}

int CActionWindowPageFormat::Update(int nReason)
{
    if (nReason != kActionPageUpdateShown && nReason != kActionPageUpdateFiles)
        return 0;
    if (m_spList) {
        // Both strings are seeded because the default description leaves them alone when there are
        // no files: the title then falls back to "Format" and the current text is filled in again.
        CWString strTitle = Translate(u"Format");
        CWString strText = m_spList->GetText();
        // Without files the rows of the file shown last stay.
        (void)DescribeFileFormat(GetPane().GetOwner().GetFiles(), strTitle, strText);
        m_spList->Fill(strTitle, strText);
    }
    // Comes after Fill, because the preferred height depends on the new row count.
    GetPane().RelayoutIfExpanded();
    return 1;
}

int CActionWindowPageFormat::FillMenu(CHVMenu& menu)
{
    return menu.AddSection(CWString(), std::make_unique<CCopyTextMenuSection>(*this));
}

int CActionWindowPageFormat::GetPreferredHeight()
{
    // One extra row stands for the column header: six lines give 7 * 18 + 4 = 130.
    return m_spList ? (m_spList->GetRowCount() + 1) * kRowHeight + kColumnInset : 0;
}

void CActionWindowPageFormat::GetTitle(CWString& strTitle)
{
    strTitle = m_spList ? m_spList->GetTitle() : Translate(u"Format");
}

int CActionWindowPageFormat::ConfirmClose()
{
    GetPane().GetOwner().ShowPage(kTagPageName, CWString(), false, false, nullptr, true);
    return 1;
}

void CActionWindowPageFormat::LayoutChildren(VXLayoutRect& area)
{
    if (!m_spList)
        return;
    // The list takes the whole area and is shown without being activated, so a layout does not
    // take the activation from another window.
    const VXRect rc = area.GetArea(0);
    ::MoveWindow(m_spList->GetHwnd(), rc.left, rc.top, rc.Width(), rc.Height(), TRUE);
    ::ShowWindow(m_spList->GetHwnd(), SW_SHOWNA);
    m_spList->InvalidateRect(nullptr, true);
}
