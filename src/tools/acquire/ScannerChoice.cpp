/*
 * Picks the scanner to use and lets the user change that choice. ChooseScanner lists the scanners
 * found, shows them in a modal dialog with the stored one selected, and writes the picked name to
 * the preferences only after OK. PickScanner matches such a name against a list the caller gives.
 * A scanner is identified by strName throughout; the vendor and model serve only the text shown.
 */
#include "tools/acquire/ScannerChoice.h"

#include "platform/controls/ComboBox.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/FrameDlg.h"
#include "ui/framework/LayoutRect.h"
#include "ui/main/editors/SmartlistRuleRows.h"

namespace {

constexpr int kChoiceScannerListId = 300;
constexpr int kChoiceRowHeight = 23;

CWString ScannerLabel(const SScannerInfo& scanner)
{
    // Trimming covers a missing vendor or model: with no vendor, model "X1" and name "usb:1" the
    // label is "X1 (usb:1)"; with neither, it is the name alone.
    CWString strModel = scanner.strVendor + u" " + scanner.strModel;
    strModel.Trim();
    return strModel.IsEmpty() ? scanner.strName : strModel + u" (" + scanner.strName + u")";
}

class CScannerChoiceDlg final : public VXSimpleFrameDlg {
public:
    CScannerChoiceDlg(std::vector<SScannerInfo> aScanners, const CWString& strChosen)
        : m_aScanners(std::move(aScanners)), m_strChosen(strChosen)
    {
    }
    const char* GetTypeName() const override { return "CScannerChoiceDlg"; }
    CWString GetTitle() override { return Translate(u"Select Scanner"); }
    void InitDialog() override
    {
        // The list is made without CBS_SORT, so a row's index is also its index in m_aScanners,
        // which OnOK relies on.
        m_hList = MakeRowControl(GetHwnd(), u"ComboBox", CWString(), WS_TABSTOP | CBS_DROPDOWNLIST,
                                 kChoiceScannerListId);
        // A stored scanner that is no longer listed leaves the first row selected, the same
        // fallback PickScanner uses.
        int nSelected = 0;
        for (size_t i = 0; i < m_aScanners.size(); ++i) {
            ::SendMessageW(m_hList, CB_ADDSTRING, 0,
                           reinterpret_cast<LPARAM>(ScannerLabel(m_aScanners[i]).GetString()));
            if (m_aScanners[i].strName == m_strChosen)
                nSelected = static_cast<int>(i);
        }
        ::SendMessageW(m_hList, CB_SETCURSEL, static_cast<WPARAM>(nSelected), 0);
        VXSimpleFrameDlg::InitDialog();
    }
    void LayoutContent(VXLayoutRect& area) override
    {
        const VXRect rc = area.GetArea(1);
        PlaceControl(m_hList, rc.left, rc.top, rc.Width(), kChoiceRowHeight);
        // Area 1 starts 31 units lower for what is laid out next: the 23 of the row and a gap of
        // 8.
        area.GetArea(1).top = rc.top + kChoiceRowHeight + 8;
    }
    void OnOK() override
    {
        const auto nIndex = static_cast<int>(::SendMessageW(m_hList, CB_GETCURSEL, 0, 0));
        // CB_GETCURSEL gives -1 when no row is selected; the name passed in then stays the choice.
        if (nIndex >= 0 && nIndex < static_cast<int>(m_aScanners.size()))
            m_strChosen = m_aScanners[static_cast<size_t>(nIndex)].strName;
        VXSimpleFrameDlg::OnOK();
    }
    const CWString& GetChosen() const { return m_strChosen; }

private:
    std::vector<SScannerInfo> m_aScanners;
    CWString m_strChosen;
    HWND m_hList = nullptr;
};

} // namespace

CWString PickScanner(const std::vector<SScannerInfo>& aScanners, const CWString& strChosen)
{
    for (const SScannerInfo& scanner : aScanners) {
        if (scanner.strName == strChosen)
            return scanner.strName;
    }
    return aScanners.empty() ? CWString() : aScanners.front().strName;
}

bool ChooseScanner(const VXWndRef& refOwner)
{
    std::vector<SScannerInfo> aScanners = GetScanners().ListScanners();
    if (aScanners.empty()) {
        ShowMessageBox(Translate(u"No scanner was found."), Translate(u"Information"));
        return false;
    }
    auto spDialog = MakeVXWnd<CScannerChoiceDlg>(std::move(aScanners),
                                                 g_PreferencesKey.ReadString(kAcquireScannerSetting));
    if (spDialog->DoModal(refOwner) != IDOK)
        return false;
    (void)g_PreferencesKey.WriteString(kAcquireScannerSetting, spDialog->GetChosen());
    return true;
}
