/*
 * Logs a failed download, carries it to the UI thread and shows it there in a modal dialog.
 * ReportDownloadFailure copies its details into a posted task, which asks the factory for the
 * dialog. The factory reaches CDownloadFailedDlg through the maker that
 * InstallDownloadFailedDialog registers, so that call has to come before the first report.
 * OnInitDialog then fills in the texts and rearranges the template's two buttons into one.
 */
#include "media/download/DownloadFailedDlg.h"

#include <algorithm>

#include "app/core/Factory.h"
#include "app/core/Flavor.h"
#include "app/core/HVCore.h"
#include "platform/gdi/GdiObject.h"
#include "platform/gdi/Text.h"
#include "platform/gdi/WinGdi.h"
#include "platform/window/Message.h"
#include "platform/window/UiThread.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"

namespace {

constexpr int kTitleText = 1893;
constexpr int kMessageText = 1894;
constexpr int kNameLabel = 1928;
constexpr int kArtistLabel = 1929;
constexpr int kNameValue = 1930;
constexpr int kArtistValue = 1931;
constexpr int kErrorText = 1932;

HFONT MakeTitleFont()
{
    const FontDesc desc = GetDefaultFontDesc();
    LOGFONTW font{};
    // A negative height is a character height and grows by half, so -12 becomes -18; a zero or
    // positive one is kept as it is.
    font.lfHeight = desc.m_nHeight < 0 ? desc.m_nHeight * 3 / 2 : desc.m_nHeight;
    font.lfWeight = FW_BOLD;
    // The face name is cut to LF_FACESIZE - 1 characters, and the zeroed structure supplies the
    // terminator after it.
    const size_t nFace = std::min(desc.m_strFace.size(), static_cast<size_t>(LF_FACESIZE - 1));
    std::copy_n(desc.m_strFace.data(), nFace, font.lfFaceName);
    return ::CreateFontIndirectW(&font);
}

} // namespace

CDownloadFailedDlg::CDownloadFailedDlg(int nErrorCode, const CWString& strName, const CWString& strArtist,
                                       CWnd* pParent)
    : CDialog(kDownloadFailedDlgId, pParent), m_nErrorCode(nErrorCode), m_strName(strName), m_strArtist(strArtist)
{
}

// WM_SETFONT does not hand the font over to the control, so the dialog owns it and deletes it once
// the object goes.
CDownloadFailedDlg::~CDownloadFailedDlg()
{
    if (m_hTitleFont)
        ::DeleteObject(m_hTitleFont);
}

CWString CDownloadFailedDlg::GetErrorText() const
{
    // The pattern is translated before the number is put in, so a translation has to keep exactly
    // one %d.
    return CWString::FormatNew(Translate(u"Error Code: %d").GetString(), m_nErrorCode);
}

CWString CDownloadFailedDlg::GetMessageText()
{
    // The two sentences are looked up separately; the leading space of the second belongs to its
    // key and parts the two.
    return Translate(u"We're sorry, but the following download did not complete properly.") +
           Translate(u" Select 'Check for incomplete purchases' from the Account menu to resume download process.");
}

BOOL CDownloadFailedDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(GetWindowText()).GetString());
    m_hTitleFont = MakeTitleFont();
    if (CWnd* pTitle = GetDlgItem(kTitleText); pTitle && m_hTitleFont)
        pTitle->SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(m_hTitleFont), TRUE);
    SetDlgItemText(kErrorText, GetErrorText().GetString());
    SetDlgItemText(kNameLabel, Translate(u"Name:").GetString());
    SetDlgItemText(kArtistLabel, Translate(u"by:").GetString());
    SetDlgItemText(kNameValue, m_strName.GetString());
    SetDlgItemText(kArtistValue, m_strArtist.GetString());
    if (m_strName.IsEmpty())
        GetDlgItem(kNameLabel)->ShowWindow(SW_HIDE);
    if (m_strArtist.IsEmpty())
        GetDlgItem(kArtistLabel)->ShowWindow(SW_HIDE);
    SetDlgItemText(kTitleText, Translate(u"Download Failed").GetString());
    SetDlgItemText(kMessageText, GetMessageText().GetString());
    // One OK button, centred between the two buttons' places.
    CWnd* pOk = GetDlgItem(IDOK);
    CWnd* pCancel = GetDlgItem(IDCANCEL);
    if (pOk && pCancel) {
        RECT rcOk{};
        RECT rcCancel{};
        pOk->GetWindowRect(&rcOk);
        pCancel->GetWindowRect(&rcCancel);
        // GetWindowRect answers in screen coordinates, while MoveWindow places a child in its
        // parent's client coordinates.
        ScreenToClient(&rcOk);
        ScreenToClient(&rcCancel);
        const int nWidth = rcOk.right - rcOk.left;
        // With OK at 100 to 175 and Cancel at 185 to 260, the centre is 180, and the 75 wide
        // button starts at 180 - 37 = 143.
        const int nCentre = (rcOk.left + rcCancel.right) / 2;
        pOk->MoveWindow(nCentre - nWidth / 2, rcOk.top, nWidth, rcOk.bottom - rcOk.top);
        pOk->SetWindowText(Translate(u"OK").GetString());
        pCancel->ShowWindow(SW_HIDE);
    }
    return TRUE;
}

void CDownloadFailedDlg::OnOK()
{
    EndDialog(m_nResult);
}

void CDownloadFailedDlg::OnCancel()
{
    EndDialog(0);
}

void InstallDownloadFailedDialog()
{
    SHVFactoryMakers makers;
    makers.fnDownloadFailedDialog = [](int nErrorCode, const CWString& strName, const CWString& strArtist,
                                       HWND hParent) {
        CHVFlavor* pFlavor = GetFlavor();
        // Without a flavour object the code is shown unchanged.
        const int nCode = pFlavor ? pFlavor->AdjustDownloadFailedOption(nErrorCode) : nErrorCode;
        CDownloadFailedDlg dialog(nCode, strName, strArtist, hParent ? CWnd::FromHandle(hParent) : nullptr);
        return static_cast<int>(dialog.DoModal());
    };
    InstallFactoryMakers(std::move(makers));
}

void ReportDownloadFailure(int nErrorCode, const CWString& strName, const CWString& strArtist)
{
    // Checked before logging too, so a failure reported during shutdown leaves no log line.
    if (IsShutdownStarted())
        return;
    // The task below holds its own copies of the strings, because this function returns without
    // waiting for it.
    LogLine(eLogGeneral, u"ReportDownloadFailure", u"%s (%s): error %d", strName, strArtist, nErrorCode);
    (void)PostToUiThread([nErrorCode, strName, strArtist] {
        // The program may have begun to end while the task waited.
        CHVFactory* pFactory = GetFactory();
        if (!pFactory || IsShutdownStarted())
            return;
        (void)pFactory->ShowDownloadFailedDialog(nErrorCode, strName, strArtist, ::GetActiveWindow());
    });
}
