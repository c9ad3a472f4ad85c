/*
 * Asks the user for a stream address, cleans it up and remembers it. OnInitDialog fills the combo
 * box from the stored history; OnOK checks the input, saves it at the top of the history and
 * closes the dialog, after which m_strAddress and m_bShowOptions hold the result. The history is a
 * run of settings values named "0", "1" and so on, newest first. The stream options function is
 * kept apart from the dialog, as one value for the whole program.
 */
#include "ui/main/commands/OpenStreamURLDlg.h"

#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/window/Message.h"
#include "system/net/SimpleUrl.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr int kAddressCombo = 1001;
constexpr int kOptionsCheck = 1002;

// A local static is built on first use, so the setter works however early it is called.
FStreamOptions& StreamOptions()
{
    static FStreamOptions s_fnOptions;
    return s_fnOptions;
}

uint16_t DefaultPort(int nScheme)
{
    switch (nScheme) {
    case eInternetSchemeFtp:
        return 21;
    case eInternetSchemeHttp:
        return 80;
    case eInternetSchemeHttps:
        return 443;
    default:
        return 0;
    }
}

} // namespace

// Fails, and sets strError, only when nothing but blanks was typed. Otherwise strAddress holds the
// result: "host/a" gets the http scheme in front, and its port 80 is left out, while a typed ":80"
// is kept.
bool NormalizeStreamAddress(const CWString& strTyped, CWString& strAddress, CWString& strError)
{
    strAddress = strTyped;
    strAddress.Trim();
    if (strAddress.IsEmpty()) {
        strError = Translate(u"URL cannot be empty.");
        return false;
    }
    // Such text is accepted as trimmed, without a scheme or any parsing.
    if (strAddress.StartsWith(u"-", ECase::Sensitive))
        return true;
    if (strAddress.Find(u"://") < 0)
        strAddress = u"http://" + strAddress;
    CCrackedUrl url(strAddress);
    // An address that cannot be parsed is still accepted, with the scheme that may have been added
    // above.
    if (url.m_bFailed)
        return true;
    // The scheme's own port is not written out again.
    if (url.m_nPort == DefaultPort(url.m_nScheme) && strAddress.Find(CWString::FormatNew(u":%d", url.m_nPort)) < 0)
        url.m_nPort = 0;
    strAddress = url.Compose();
    return true;
}

std::vector<CWString> ReadOpenUrlHistory()
{
    std::vector<CWString> astrHistory;
    CSettingsKey key;
    if (!OpenSettingsKey(kOpenUrlHistoryKey, key))
        return astrHistory;
    for (int i = 0; i < kOpenUrlHistoryLength; ++i) {
        const CWString strAddress = key.ReadString(CWString::FormatNew(u"%d", i));
        // The first empty or absent value ends the list, so the values must be numbered without
        // gaps.
        if (strAddress.IsEmpty())
            break;
        astrHistory.push_back(strAddress);
    }
    return astrHistory;
}

// Puts the newest address first and drops older copies that differ at most in case: A, B, C with a
// new "b" becomes b, A, C. Once the limit is reached, the oldest entries fall off.
void WriteOpenUrlHistory(const CWString& strNewest)
{
    std::vector<CWString> astrHistory{strNewest};
    for (const CWString& strAddress : ReadOpenUrlHistory()) {
        if (strAddress.CompareNoCase(strNewest.View()) != 0 &&
            static_cast<int>(astrHistory.size()) < kOpenUrlHistoryLength)
            astrHistory.push_back(strAddress);
    }
    CSettingsKey key;
    if (!OpenSettingsKey(kOpenUrlHistoryKey, key, kSettingsCreate))
        return;
    for (size_t i = 0; i < astrHistory.size(); ++i)
        (void)key.WriteString(CWString::FormatNew(u"%d", static_cast<int>(i)), astrHistory[i]);
}

void SetOpenUrlStreamOptions(FStreamOptions fnOptions)
{
    StreamOptions() = std::move(fnOptions);
}

const FStreamOptions& GetOpenUrlStreamOptions()
{
    return StreamOptions();
}

COpenStreamURLDlg::COpenStreamURLDlg(bool bShowOptions, CWnd* pParent)
    : CDialog(kOpenStreamURLDlgId, pParent), m_bShowOptions(bShowOptions)
{
}

BOOL COpenStreamURLDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    TranslateDialogTexts(*this, {kOptionsCheck, IDOK, IDCANCEL});
    if (CWnd* pCombo = GetDlgItem(kAddressCombo)) {
        for (const CWString& strAddress : ReadOpenUrlHistory())
            pCombo->SendMessage(CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strAddress.GetString()));
    }
    if (CWnd* pCheck = GetDlgItem(kOptionsCheck))
        pCheck->SendMessage(BM_SETCHECK, m_bShowOptions ? BST_CHECKED : BST_UNCHECKED);
    return TRUE;
}

// An empty entry at position 0 would make ReadOpenUrlHistory stop at once and hide the whole
// history.
void COpenStreamURLDlg::SaveHistory(const CWString& strNewest)
{
    if (strNewest.IsNotEmpty())
        WriteOpenUrlHistory(strNewest);
}

void COpenStreamURLDlg::OnOK()
{
    CWnd* pCheck = GetDlgItem(kOptionsCheck);
    // Read before the address is checked, so the choice is taken over even when the address is
    // refused.
    m_bShowOptions = pCheck && pCheck->SendMessage(BM_GETCHECK) == BST_CHECKED;
    CWString strError;
    CWString strTyped = GetDlgItemText(kAddressCombo);
    if (!NormalizeStreamAddress(strTyped, m_strAddress, strError)) {
        ShowMessageBox(strError, Translate(u"Information"));
        // Skipping CDialog::OnOK keeps the dialog open for another try.
        return;
    }
    // The history gets the text as typed, without outer blanks, and not the normalized address.
    strTyped.Trim();
    SaveHistory(strTyped);
    CDialog::OnOK();
}
