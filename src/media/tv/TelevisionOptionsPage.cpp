#include "media/tv/TelevisionOptionsPage.h"

#include <utility>

#include "core/NumberText.h"
#include "media/tv/TVCountries.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVPlayer.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Window.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/framework/controls/EditClipboard.h"
#include "ui/main/commands/DialogTexts.h"

namespace {

constexpr int kMaxHours = 24;
constexpr int kSaveChoiceCount = 7;
constexpr int kConfigureDeviceCall = 14;

struct SFilterCategory {
    const char16_t* pszHeader;
    // Which tuners a category lists: digital ones, analog ones or none.
    int nDigital;
};

// The categories of the report, in its order; the tuners of this machine are DVB frontends
// (network tuners) and V4L2 tuners.
constexpr SFilterCategory kFilterCategories[] = {
    {u"KSCATEGORY_BDA_NETWORK_TUNER", 1}, {u"KSCATEGORY_BDA_RECEIVER_COMPONENT", -1},
    {u"AM_KSCATEGORY_CAPTURE", -1},       {u"KSCATEGORY_ENCODER", -1},
    {u"KSCATEGORY_MULTIPLEXER", -1},      {u"AM_KSCATEGORY_CROSSBAR", -1},
    {u"AM_KSCATEGORY_TVTUNER", 0},        {u"AM_KSCATEGORY_TVAUDIO", -1},
    {u"AM_KSCATEGORY_VBICODEC", -1},
};

CWString HoursText(int nHours)
{
    return CWString::FormatNew(u"%d %s", nHours, Translate(nHours == 1 ? u"hour" : u"hours").GetString());
}

} // namespace

CWString BuildTelevisionFilterReport(const CTVDeviceManager& manager)
{
    CWString strReport;
    for (const SFilterCategory& category : kFilterCategories) {
        strReport += CWString::FormatNew(u"%s filters\r\n\r\n", category.pszHeader);
        for (const auto& spPlayer : manager.GetPlayers()) {
            const STunerDevice& device = spPlayer->GetDevice();
            if (category.nDigital < 0 || (device.bDigital ? 1 : 0) != category.nDigital)
                continue;
            strReport += CWString::FormatNew(u"    %s\r\n    %s\r\n\r\n", device.strFriendlyName.GetString(),
                                             device.strSerializedName.GetString());
        }
        strReport += u"\r\n";
    }
    return strReport;
}

void BuildTelevisionStatusReport(CTVDeviceManager& manager, CWStringArray& astrLines)
{
    astrLines.Add(Translate(u"This lists the status of television devices and recording actions that are queued.  The "
                            u"text will also be placed on the clipboard."));
    astrLines.Add(CWString());
    manager.DumpStatus(astrLines);
}

CPropertiesTelevisionDlg::CPropertiesTelevisionDlg(CTVDeviceManager* pManager, CWnd* pParent)
    : CDialog(kTelevisionOptionsDlgId, pParent), m_pManager(pManager ? pManager : GetTVDeviceManager(true))
{
}

BOOL CPropertiesTelevisionDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetWindowText(Translate(u"Television Options").GetString());
    TranslateDialogTexts(*this, {kTVOptionsFavoritesId, 1020, kTVOptionsConfigureId, kTVOptionsMoveUpId,
                                 kTVOptionsMoveDownId, 1021, kTVOptionsStartShiftingId, 1022, kTVOptionsCaptionsId,
                                 kTVOptionsCropId, kTVOptionsFilterInfoId, kTVOptionsStatusId, IDOK, IDCANCEL});
    if (m_pManager) {
        // Devices come and go: they are looked for again each time.
        m_pManager->CreateTVControlForAllDevices(true);
        for (const auto& spPlayer : m_pManager->GetPlayers())
            m_aDevices.push_back(spPlayer.get());
    }
    FillDevices();

    CWStringArray astrNames;
    CWStringArray astrIndexes;
    GetTVCountryList(astrNames, astrIndexes);
    const CWString strCountry = m_settings.strCountryName.IsEmpty() ? CWString(kTVDefaultCountry)
                                                                    : m_settings.strCountryName;
    const HWND hCountry = ::GetDlgItem(m_hWnd, kTVOptionsCountryId);
    for (int i = 0; i < astrNames.GetCount(); ++i) {
        const LRESULT nItem = ::SendMessageW(hCountry, CB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(astrNames[i].GetString()));
        (void)::SendMessageW(hCountry, CB_SETITEMDATA, static_cast<WPARAM>(nItem),
                             static_cast<LPARAM>(TextToInt64(astrIndexes[i])));
        if (astrNames[i] == strCountry)
            (void)::SendMessageW(hCountry, CB_SETCURSEL, static_cast<WPARAM>(nItem), 0);
    }

    const HWND hAmount = ::GetDlgItem(m_hWnd, kTVOptionsAmountId);
    for (int nHours = 1; nHours <= kMaxHours; ++nHours) {
        const LRESULT nItem = ::SendMessageW(hAmount, CB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(HoursText(nHours).GetString()));
        (void)::SendMessageW(hAmount, CB_SETITEMDATA, static_cast<WPARAM>(nItem), nHours);
    }
    SelectByData(kTVOptionsAmountId, m_settings.nTimeShiftingMinutes / 60);
    const HWND hSave = ::GetDlgItem(m_hWnd, kTVOptionsSaveOnStopId);
    for (int nChoice = 0; nChoice < kSaveChoiceCount; ++nChoice) {
        const LRESULT nItem = ::SendMessageW(
            hSave, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(GetSaveTimeShiftingChoiceName(nChoice).GetString()));
        (void)::SendMessageW(hSave, CB_SETITEMDATA, static_cast<WPARAM>(nItem), nChoice);
    }
    SelectByData(kTVOptionsSaveOnStopId, m_settings.nSaveTimeShiftingOnStop);

    CWStringArray astrAspects;
    const CWString strAspect = m_settings.GetAspectRatioChoices(astrAspects);
    const HWND hAspect = ::GetDlgItem(m_hWnd, kTVOptionsAspectId);
    for (int i = 0; i < astrAspects.GetCount(); ++i) {
        const LRESULT nItem = ::SendMessageW(hAspect, CB_ADDSTRING, 0,
                                             reinterpret_cast<LPARAM>(astrAspects[i].GetString()));
        if (astrAspects[i] == strAspect)
            (void)::SendMessageW(hAspect, CB_SETCURSEL, static_cast<WPARAM>(nItem), 0);
    }
    (void)::SetDlgItemTextW(m_hWnd, kTVOptionsFolderId, m_settings.strRecordingFolder.GetString());
    SetChecked(kTVOptionsFavoritesId, m_settings.nUseFavoriteChannels);
    SetChecked(kTVOptionsStartShiftingId, m_settings.nStartInTimeShifting);
    SetChecked(kTVOptionsCaptionsId, m_settings.nClosedCaptions);
    SetChecked(kTVOptionsCropId, m_settings.nCropEdges);
    LogLine(eLogTV, u"CPropertiesTelevisionDlg::OnInitDialog", u"%d devices, recording into %s",
            static_cast<int>(m_aDevices.size()), m_settings.strRecordingFolder);
    return TRUE;
}

void CPropertiesTelevisionDlg::FillDevices()
{
    const HWND hList = ::GetDlgItem(m_hWnd, kTVOptionsDevicesId);
    (void)::SendMessageW(hList, LB_RESETCONTENT, 0, 0);
    for (CTVPlayer* pPlayer : m_aDevices) {
        const CWString strName = pPlayer->GetDevice().strFriendlyName +
                                 Translate(pPlayer->IsDigital() ? u" (digital)" : u" (analog)");
        (void)::SendMessageW(hList, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(strName.GetString()));
    }
}

void CPropertiesTelevisionDlg::SelectByData(int nId, int nValue)
{
    const HWND hCombo = ::GetDlgItem(m_hWnd, nId);
    const auto nCount = static_cast<int>(::SendMessageW(hCombo, CB_GETCOUNT, 0, 0));
    for (int i = 0; i < nCount; ++i) {
        if (static_cast<int>(::SendMessageW(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(i), 0)) == nValue) {
            (void)::SendMessageW(hCombo, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
            return;
        }
    }
}

int CPropertiesTelevisionDlg::GetSelectedData(int nId) const
{
    const HWND hCombo = ::GetDlgItem(m_hWnd, nId);
    const LRESULT nItem = ::SendMessageW(hCombo, CB_GETCURSEL, 0, 0);
    return nItem < 0 ? -1 : static_cast<int>(::SendMessageW(hCombo, CB_GETITEMDATA, static_cast<WPARAM>(nItem), 0));
}

void CPropertiesTelevisionDlg::SetChecked(int nId, int nValue)
{
    (void)::SendDlgItemMessageW(m_hWnd, nId, BM_SETCHECK, nValue ? BST_CHECKED : BST_UNCHECKED, 0);
}

int CPropertiesTelevisionDlg::IsChecked(int nId) const
{
    return ::SendDlgItemMessageW(m_hWnd, nId, BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

void CPropertiesTelevisionDlg::MoveDevice(int nIndex, int nStep)
{
    const int nTarget = nIndex + nStep;
    if (nIndex < 0 || nTarget < 0 || nTarget >= static_cast<int>(m_aDevices.size()) ||
        nIndex >= static_cast<int>(m_aDevices.size()))
        return;
    std::swap(m_aDevices[static_cast<size_t>(nIndex)], m_aDevices[static_cast<size_t>(nTarget)]);
    FillDevices();
    (void)::SendDlgItemMessageW(m_hWnd, kTVOptionsDevicesId, LB_SETCURSEL, static_cast<WPARAM>(nTarget), 0);
}

void CPropertiesTelevisionDlg::ConfigureDevice(int nIndex)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_aDevices.size()))
        return;
    CTVPlayer* pPlayer = m_aDevices[static_cast<size_t>(nIndex)];
    if (!pPlayer->GetTVCtrl(true) || pPlayer->AddRef() == 0)
        return;
    ITVControl* pControl = pPlayer->GetTVCtrl(true);
    const bool bOwned = pControl && pControl->SetOwnerWindow(reinterpret_cast<intptr_t>(m_hWnd)) != 0;
    // Our tuners have no configuration window of their own.
    if (!bOwned)
        ShowMessageBox(Translate(u"Failed to initialize TV tuner device."), Translate(u"Information"));
    (void)pPlayer->Release();
}

void CPropertiesTelevisionDlg::OnOK()
{
    const int nCountry = GetSelectedData(kTVOptionsCountryId);
    const auto countries = GetTVCountries();
    if (nCountry >= 0 && nCountry < static_cast<int>(countries.size())) {
        m_settings.nCountryCode = countries[static_cast<size_t>(nCountry)].nCode;
        m_settings.strCountryName = countries[static_cast<size_t>(nCountry)].pszName;
    }
    m_settings.nUseFavoriteChannels = IsChecked(kTVOptionsFavoritesId);
    CXmlPropertyHolder order;
    for (size_t i = 0; i < m_aDevices.size(); ++i)
        order.SetInt(m_aDevices[i]->GetDevice().strSerializedName, static_cast<int>(i) + 1);
    m_settings.strDeviceOrder = order.ToXml();
    const int nHours = GetSelectedData(kTVOptionsAmountId);
    if (nHours > 0)
        m_settings.nTimeShiftingMinutes = nHours * 60;
    m_settings.nStartInTimeShifting = IsChecked(kTVOptionsStartShiftingId);
    const int nSave = GetSelectedData(kTVOptionsSaveOnStopId);
    if (nSave >= 0)
        m_settings.nSaveTimeShiftingOnStop = nSave;
    m_settings.strRecordingFolder = GetDlgItemText(kTVOptionsFolderId);
    m_settings.SetAspectRatioFromText(GetDlgItemText(kTVOptionsAspectId));
    m_settings.nClosedCaptions = IsChecked(kTVOptionsCaptionsId);
    m_settings.nCropEdges = IsChecked(kTVOptionsCropId);
    // Settings that cannot be written are not stored; the window still closes.
    (void)m_settings.Save();
    if (m_pManager)
        m_pManager->SortPlayersByDeviceOrder();
    EndDialog(IDOK);
}

BOOL CPropertiesTelevisionDlg::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (HIWORD(wParam) != BN_CLICKED)
        return CDialog::OnCommand(wParam, lParam);
    const int nSelected = static_cast<int>(::SendDlgItemMessageW(m_hWnd, kTVOptionsDevicesId, LB_GETCURSEL, 0, 0));
    switch (LOWORD(wParam)) {
    case kTVOptionsMoveUpId:
        MoveDevice(nSelected, -1);
        return TRUE;
    case kTVOptionsMoveDownId:
        MoveDevice(nSelected, 1);
        return TRUE;
    case kTVOptionsConfigureId:
        ConfigureDevice(nSelected);
        return TRUE;
    case kTVOptionsFilterInfoId:
        if (m_pManager)
            (void)PutEditTextOnClipboard(m_hWnd, BuildTelevisionFilterReport(*m_pManager));
        return TRUE;
    case kTVOptionsStatusId:
        if (m_pManager) {
            CWStringArray astrLines;
            BuildTelevisionStatusReport(*m_pManager, astrLines);
            const CWString strText = astrLines.Join(u"\r\n");
            (void)PutEditTextOnClipboard(m_hWnd, strText);
            ShowMessageBox(strText, Translate(u"Information"));
        }
        return TRUE;
    default:
        return CDialog::OnCommand(wParam, lParam);
    }
}

int ShowTelevisionOptions()
{
    CPropertiesTelevisionDlg dialog;
    const INT_PTR nResult = dialog.DoModal();
    LogLine(eLogTV, u"ShowTelevisionOptions", u"Television Options closed with %d", static_cast<int>(nResult));
    return 1;
}
