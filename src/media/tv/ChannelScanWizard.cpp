/*
 * A wizard scans for TV channels and adds what it finds to the library. Its pages share one set of
 * choices held in the wizard: the settings pages write them when left forward, and the scan page
 * reads them. That page listens to one tuner at a time, digital first and then analog, and stores
 * channels as the tuner reports them. The end of a scan arrives as an event, waits on a timer and
 * then either starts the analog scan or moves to the last page. Finishing posts the command that
 * announces changed channels; cancelling just closes.
 */
#include "media/tv/ChannelScanWizard.h"

#include <cstdlib>

#include "media/tv/SimulatedScan.h"
#include "media/tv/TVCommands.h"
#include "media/tv/TVCountries.h"
#include "media/tv/TVInstall.h"
#include "media/tv/TVManager.h"
#include "media/tv/TVPlayer.h"
#include "media/tv/TVRecords.h"
#include "media/tv/TVSettings.h"
#include "platform/controls/Button.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/ProgressBar.h"
#include "platform/controls/Static.h"
#include "platform/window/Input.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogCategories.h"
#include "system/log/LogScope.h"
#include "system/tools/MessageBox.h"
#include "system/tools/Translation.h"
#include "system/xml/XmlDocument.h"

namespace {

constexpr int kScanRowHeight = 22;
constexpr int kScanIndent = 16;
constexpr int kScanDigitalId = 200;
constexpr int kScanAnalogId = 201;
constexpr int kScanFirstTypeId = 300;
constexpr int kScanSecondTypeId = 301;
constexpr int kScanDeviceId = 302;
constexpr int kScanCountryId = 303;
constexpr int kScanThoroughId = 304;
constexpr int kScanStatusId = 400;
constexpr int kScanProgressId = 401;
constexpr int kScanFoundId = 402;
// The end-of-scan event starts this delay instead of acting at once, so the player is not released
// from within its own callback.
constexpr UINT_PTR kScanEndTimer = 1;
constexpr UINT kScanEndDelayMs = 1000;
// Posted to the scan page: the scan is done, move on.
constexpr UINT kScanMoveOnMessage = WM_APP + 1;

int ScanInteger(const CWString& strText)
{
    return std::atoi(strText.ToUtf8().c_str());
}

class CScanPage : public CTVWizardPage {
public:
    explicit CScanPage(CTVScanWizardWnd& wizard) : CTVWizardPage(&wizard), m_wizard(wizard) {}

protected:
    CTVScanWizardWnd& m_wizard;
};

class CTVScanChooseTypesPageWnd final : public CScanPage {
public:
    using CScanPage::CScanPage;
    CWString GetTitle() override { return Translate(u"Choose the types of channels to scan"); }

    void OnCreateChildren() override
    {
        const HWND hDigital = AddControl(u"Button", Translate(u"Scan for digital channels"),
                                         WS_TABSTOP | BS_AUTOCHECKBOX, kScanDigitalId);
        SetChecked(hDigital, m_wizard.scanDigital);
        AddRow(hDigital, kScanRowHeight);
        AddRow(AddControl(u"Static",
                          Translate(u"Digital television channels are broadcast in a high-quality, digital format."),
                          SS_LEFT | SS_NOPREFIX, -1),
               2 * kScanRowHeight, CWString(), kScanIndent);
        const HWND hAnalog = AddControl(u"Button", Translate(u"Scan for analog channels"), WS_TABSTOP | BS_AUTOCHECKBOX,
                                        kScanAnalogId);
        SetChecked(hAnalog, m_wizard.scanAnalog);
        AddRow(hAnalog, kScanRowHeight);
        AddRow(AddControl(u"Static",
                          Translate(u"Analog television channels are broadcast in a lower-quality, analog format.  "
                                    u"This format is being phased out in the United States."),
                          SS_LEFT | SS_NOPREFIX, -1),
               2 * kScanRowHeight, CWString(), kScanIndent);
    }

    // The flags are stored even when leaving is refused. They decide which settings pages apply
    // and which scans run, so at least one must be set.
    bool CanLeaveForward() override
    {
        m_wizard.scanDigital = IsChecked(Control(kScanDigitalId));
        m_wizard.scanAnalog = IsChecked(Control(kScanAnalogId));
        if (m_wizard.scanDigital || m_wizard.scanAnalog)
            return true;
        ShowMessageBox(Translate(u"Please select at least one scanning method."), Translate(u"Information"));
        return false;
    }
};

// The digital page and the analog page differ in their texts and the values they keep.
class CTVScanDevicePage : public CScanPage {
public:
    CTVScanDevicePage(CTVScanWizardWnd& wizard, bool bDigital) : CScanPage(wizard), m_bDigital(bDigital) {}

    void OnCreateChildren() override
    {
        AddRow(AddControl(u"Static", Translate(m_bDigital ? u"Digital scanning type" : u"Analog scanning type"),
                          SS_LEFT | SS_NOPREFIX, -1),
               kScanRowHeight);
        const HWND hFirst = AddControl(u"Button",
                                       Translate(m_bDigital ? u"ATSC (North America, South Korea, etc.)" : u"Cable"),
                                       WS_TABSTOP | BS_AUTORADIOBUTTON | WS_GROUP, kScanFirstTypeId);
        const HWND hSecond = AddControl(u"Button", Translate(m_bDigital ? u"DVB-T (most other countries)" : u"Antenna"),
                                        WS_TABSTOP | BS_AUTORADIOBUTTON, kScanSecondTypeId);
        // A stored type of 0 means the first button, ATSC or Cable; any other value means the
        // second, DVB-T or Antenna. CanLeaveForward writes back 0 or 1.
        SetChecked(hFirst, Type() == 0);
        SetChecked(hSecond, Type() != 0);
        AddRow(hFirst, kScanRowHeight, CWString(), kScanIndent);
        AddRow(hSecond, kScanRowHeight, CWString(), kScanIndent);
        AddRow(AddControl(u"Static", Translate(u"Options"), SS_LEFT | SS_NOPREFIX, -1), kScanRowHeight);
        const HWND hDevice = AddControl(u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                        kScanDeviceId);
        AddRow(hDevice, kScanRowHeight, Translate(u"Device:"), kScanIndent);
        const HWND hCountry = AddControl(u"ComboBox", CWString(), WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWNLIST,
                                         kScanCountryId);
        AddRow(hCountry, kScanRowHeight, Translate(u"Country:"), kScanIndent);
        const HWND hThorough = AddControl(u"Button", Translate(u"Perform a more thorough but slower scan"),
                                          WS_TABSTOP | BS_AUTOCHECKBOX, kScanThoroughId);
        SetChecked(hThorough, m_bDigital ? m_wizard.digitalThorough : m_wizard.analogThorough);
        AddRow(hThorough, kScanRowHeight, CWString(), kScanIndent);
        FillDevices(hDevice);
        FillCountries(hCountry);
    }

    // Writes the four choices to the digital or the analog set, as the page's kind says. The
    // fallback of -1 stands for no choice: GetPlayer turns it into null and StoreCountry ignores
    // it.
    bool CanLeaveForward() override
    {
        const int nDevice = static_cast<int>(GetComboData(Control(kScanDeviceId), -1));
        const int nType = IsChecked(Control(kScanSecondTypeId)) ? 1 : 0;
        const bool bThorough = IsChecked(Control(kScanThoroughId));
        const int nCountry = static_cast<int>(GetComboData(Control(kScanCountryId), -1));
        (m_bDigital ? m_wizard.digitalDevice : m_wizard.analogDevice) = nDevice;
        (m_bDigital ? m_wizard.digitalType : m_wizard.analogType) = nType;
        (m_bDigital ? m_wizard.digitalThorough : m_wizard.analogThorough) = bThorough;
        (m_bDigital ? m_wizard.digitalCountry : m_wizard.analogCountry) = nCountry;
        return true;
    }

private:
    int Type() const { return m_bDigital ? m_wizard.digitalType : m_wizard.analogType; }

    // Item data is the index into the wizard's players, not the place in the combo box. With
    // players digital, analog, digital, the digital page lists entries for 0 and 2 and the analog
    // page one for 1.
    void FillDevices(HWND hDevice)
    {
        for (size_t i = 0; i < m_wizard.players.size(); ++i)
            if (m_wizard.players[i]->IsDigital() == m_bDigital)
                AddComboItem(hDevice, GetTVDeviceDisplayName(*m_wizard.players[i]), static_cast<intptr_t>(i));
        SelectComboData(hDevice, m_bDigital ? m_wizard.digitalDevice : m_wizard.analogDevice);
        if (::SendMessageW(hDevice, CB_GETCURSEL, 0, 0) < 0)
            ::SendMessageW(hDevice, CB_SETCURSEL, 0, 0);
    }

    // Item data is the country's index, which StoreCountry later uses to look it up in
    // GetTVCountries. The stored country is preselected by name, or the default one while none is
    // stored.
    static void FillCountries(HWND hCountry)
    {
        CWStringArray astrNames;
        CWStringArray astrIndexes;
        GetTVCountryList(astrNames, astrIndexes);
        const CTVSettings settings;
        const CWString strChosen = settings.strCountryName.IsEmpty() ? CWString(kTVDefaultCountry)
                                                                     : settings.strCountryName;
        for (int i = 0; i < astrNames.GetCount(); ++i) {
            const int nIndex = ScanInteger(astrIndexes[i]);
            AddComboItem(hCountry, astrNames[i], nIndex);
            if (astrNames[i] == strChosen)
                SelectComboData(hCountry, nIndex);
        }
    }

    bool m_bDigital;
};

class CTVScanDigitalPageWnd final : public CTVScanDevicePage {
public:
    explicit CTVScanDigitalPageWnd(CTVScanWizardWnd& wizard) : CTVScanDevicePage(wizard, true) {}
    CWString GetTitle() override { return Translate(u"Configure digital scanning"); }
    bool IsApplicable() override { return m_wizard.scanDigital; }
};

class CTVScanAnalogPageWnd final : public CTVScanDevicePage {
public:
    explicit CTVScanAnalogPageWnd(CTVScanWizardWnd& wizard) : CTVScanDevicePage(wizard, false) {}
    CWString GetTitle() override { return Translate(u"Configure analog scanning"); }
    bool IsApplicable() override { return m_wizard.scanAnalog; }
};

// Runs the scans and shows their progress. m_pPlayer is non-null while the page listens to a tuner
// and holds one reference on it; m_bDone blocks leaving in both directions until the work is over.
// A scan goes from StartFirstScan through the tuner's events to OnTimer, which starts the analog
// scan or calls MoveOn.
class CTVScanPerformScanPageWnd final : public CScanPage, public ITVEventListener {
public:
    using CScanPage::CScanPage;
    CWString GetTitle() override { return Translate(u"Channel scanning in progress"); }
    bool IsNextEnabled() override { return m_bDone; }
    bool CanLeaveForward() override { return m_bDone; }
    bool CanLeaveBackward() override { return m_bDone; }

    void OnCreateChildren() override
    {
        AddRow(AddControl(u"Static", Translate(u"Starting channel scan..."), SS_LEFT | SS_NOPREFIX, kScanStatusId),
               kScanRowHeight);
        AddRow(AddControl(PROGRESS_CLASSW, CWString(), 0, kScanProgressId), kScanRowHeight);
        AddRow(AddControl(u"Static", Translate(u"Channels that have been found:"), SS_LEFT | SS_NOPREFIX, -1),
               kScanRowHeight);
        AddRow(AddControl(u"ListBox", CWString(), WS_BORDER | WS_VSCROLL | LBS_NOINTEGRALHEIGHT, kScanFoundId), -1);
        // The status line, bar and list exist by now, as the tuner's events write into them. The
        // country is stored before a tuner is started.
        StoreCountry();
        StartFirstScan();
    }

    void OnDestroy() override
    {
        // A page that goes during a scan stops listening to the tuner.
        ReleasePlayer();
        CScanPage::OnDestroy();
    }

    // Called after the delay that follows the end of a scan. With both kinds chosen and both
    // devices present, the first call finishes digital and starts analog; the second finds an
    // analog player, releases it and moves on.
    void OnTimer(UINT_PTR nId) override
    {
        if (nId != kScanEndTimer) {
            CScanPage::OnTimer(nId);
            return;
        }
        LogLine(eLogTV, u"CTVScanPerformScanPageWnd::OnTimer", u"TimerID=%d", static_cast<int>(nId));
        ::KillTimer(GetHwnd(), kScanEndTimer);
        // Read before ReleasePlayer clears m_pPlayer. It also keeps an analog scan from being
        // started twice when it already ran first for want of a digital device.
        const bool bWasDigital = m_pPlayer && m_pPlayer->IsDigital();
        if (m_pPlayer) {
            SetStatus(CWString::FormatNew(u"%s channel scan finished.", bWasDigital ? u"Digital" : u"Analog"));
            ReleasePlayer();
        }
        CTVPlayer* pAnalog = m_wizard.GetPlayer(m_wizard.analogDevice);
        if (bWasDigital && m_wizard.scanAnalog && pAnalog) {
            // Matched by the Release in ReleasePlayer. m_pPlayer is set before attaching, so
            // events that arrive from then on find the player.
            pAnalog->AddRef();
            m_pPlayer = pAnalog;
            (void)pAnalog->AttachToWindow(reinterpret_cast<intptr_t>(GetHwnd()), this);
            if (pAnalog->InvokeOwnerWindow(reinterpret_cast<intptr_t>(GetHwnd())))
                (void)pAnalog->GetTVCtrl(true)->ScanChannels(2, m_wizard.analogType == 0 ? eInputCable : eInputAntenna,
                                                             m_wizard.analogThorough);
        }
        if (!m_pPlayer)
            MoveOn();
    }

    LRESULT WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam) override
    {
        // GoNext runs from the message queue, not inside OnCreateChildren or OnTimer, where MoveOn
        // is called and this page is still at work.
        if (nMessage == kScanMoveOnMessage) {
            wizard->GoNext();
            return 0;
        }
        return CScanPage::WindowProc(nMessage, wParam, lParam);
    }

    bool OnTVEvent1(int) override { return false; }
    bool OnTVEvent2() override { return false; }
    // Tuner events by number: 1 with an empty value ends the scan, 1 with text names a progress
    // file, 2 is a status text and 3 is "done|total". Setting the timer again under the same id
    // restarts it, so end events in quick succession lead to one OnTimer call.
    bool OnGenericCallback(int nType, const CWString& strValue) override
    {
        LogLine(eLogPlayback, u"CTVScanPerformScanPageWnd::OnGenericCallback", u"Type: %d, value: %s", nType, strValue);
        switch (nType) {
        case 1:
            if (strValue.IsEmpty())
                ::SetTimer(GetHwnd(), kScanEndTimer, kScanEndDelayMs, nullptr);
            else
                ReadProgressFile(strValue);
            return true;
        case 2:
            SetStatus(strValue);
            return true;
        case 3:
            ShowProgress(strValue);
            return true;
        default:
            return false;
        }
    }

private:
    // One country is stored for both scans; the digital page's choice wins when both kinds are
    // ticked. An index outside the table changes nothing, and a failed save is logged while the
    // scan goes on.
    void StoreCountry()
    {
        const int nCountry = m_wizard.scanDigital ? m_wizard.digitalCountry : m_wizard.analogCountry;
        const auto aCountries = GetTVCountries();
        if (nCountry < 0 || static_cast<size_t>(nCountry) >= aCountries.size())
            return;
        CTVSettings settings;
        settings.strCountryName = aCountries[static_cast<size_t>(nCountry)].pszName;
        settings.nCountryCode = aCountries[static_cast<size_t>(nCountry)].nCode;
        if (!settings.Save())
            LogLine(eLogTV, u"CTVScanPerformScanPageWnd::StoreCountry", u"The country could not be stored");
    }

    // Tries the digital device, then the analog one, so a missing digital device does not stop a
    // chosen analog scan. With neither, it shows a message and goes on to the last page.
    void StartFirstScan()
    {
        CTVPlayer* pPlayer = m_wizard.scanDigital ? m_wizard.GetPlayer(m_wizard.digitalDevice) : nullptr;
        if (!pPlayer && m_wizard.scanAnalog)
            pPlayer = m_wizard.GetPlayer(m_wizard.analogDevice);
        if (!pPlayer) {
            ShowMessageBox(Translate(u"No television devices could be found for scanning."), Translate(u"Information"));
            MoveOn();
            return;
        }
        pPlayer->AddRef();
        m_pPlayer = pPlayer;
        pPlayer->HideTVCtrl();
        (void)pPlayer->AttachToWindow(reinterpret_cast<intptr_t>(GetHwnd()), this);
        const bool bDigital = pPlayer->IsDigital();
        // On a digital device type 1 becomes DVB-T and 0 ATSC; on an analog one 0 becomes Cable
        // and 1 keeps Antenna.
        int nInputType = eInputAntenna;
        if (bDigital)
            nInputType = m_wizard.digitalType == 1 ? eInputDVBT : eInputATSC;
        else if (m_wizard.analogType == 0)
            nInputType = eInputCable;
        if (ITVControl* pControl = pPlayer->GetTVCtrl(true))
            pControl->SetProperty(u"TunerInputTypeNoAux", GetTunerInputTypeStoredName(nInputType));
        if (!pPlayer->InvokeOwnerWindow(reinterpret_cast<intptr_t>(GetHwnd())))
            return;
        const bool bStarted = pPlayer->GetTVCtrl(true)->ScanChannels(
            bDigital ? 1 : 2, nInputType, bDigital ? m_wizard.digitalThorough : m_wizard.analogThorough);
        LogLine(eLogTV, u"CTVScanPerformScanPageWnd::StartFirstScan", u"Scan on %s: %s",
                GetTVDeviceDisplayName(*pPlayer), CWString(bStarted ? u"started" : u"not started"));
    }

    // May run twice, as when OnTimer and later OnDestroy call it: the null pointer stops a second
    // release. Detaching comes before Release, after which the player may be gone.
    void ReleasePlayer()
    {
        if (!m_pPlayer)
            return;
        (void)m_pPlayer->DetachFromWindow();
        (void)m_pPlayer->Release();
        m_pPlayer = nullptr;
    }

    // m_bDone has to be set first, because CanLeaveForward refuses to go on without it.
    void MoveOn()
    {
        m_bDone = true;
        ::PostMessageW(GetHwnd(), kScanMoveOnMessage, 0, 0);
    }

    void SetStatus(const CWString& strText) { ::SetWindowTextW(Control(kScanStatusId), strText.GetString()); }

    // The range goes first, since a progress bar clamps a position to the range it has at that
    // moment.
    void SetProgress(int nDone, int nTotal)
    {
        ::SendMessageW(Control(kScanProgressId), PBM_SETRANGE32, 0, nTotal);
        ::SendMessageW(Control(kScanProgressId), PBM_SETPOS, static_cast<WPARAM>(nDone), 0);
    }

    // "12|50" sets the bar to 12 of 50 and, on a digital tuner, shows "12 of 50 complete..." with
    // the word "digital". Empty parts are kept, so "12|" still splits in two and is refused for
    // its total of 0.
    void ShowProgress(const CWString& strValue)
    {
        CWStringArray astrParts;
        (void)astrParts.Split(strValue.View(), u"|", false, ESplitEmpty::Keep);
        if (astrParts.GetCount() != 2)
            return;
        const int nDone = ScanInteger(astrParts[0]);
        const int nTotal = ScanInteger(astrParts[1]);
        if (nDone < 0 || nTotal <= 0)
            return;
        SetProgress(nDone, nTotal);
        const CWString strKind = !m_pPlayer ? CWString() : CWString(m_pPlayer->IsDigital() ? u"digital " : u"analog ");
        SetStatus(
            CWString::FormatNew(u"Scanning for %schannels.  %d of %d complete...", strKind.GetString(), nDone, nTotal));
    }

    // Takes in one report from the tuner. A path that IsTVScanFile refuses is not loaded, and the
    // root element's name and version text must match. Channels are stored as they are read, so
    // cancelling the wizard afterwards does not take them back. A report without channels leaves
    // the bar alone.
    void ReadProgressFile(const CWString& strFile)
    {
        CXmlDocument document;
        if (!IsTVScanFile(strFile) || !document.LoadFile(strFile))
            return;
        const CXmlElementView root = document.GetRootView();
        if (!root.NameIs("TVChannels") || root.GetAttribute("version") != u"1.0")
            return;
        const int nTotal = ScanInteger(root.GetAttribute("TotalNumberToBeScanned"));
        const int nDone = ScanInteger(root.GetAttribute("AlreadyScanned"));
        const HWND hFound = Control(kScanFoundId);
        for (CXmlElementView item = root.FirstChild("ShortString"); item; item = item.NextSibling("ShortString")) {
            SetProgress(nDone, nTotal);
            const CWString strName = item.GetAttribute("Name");
            (void)AddTVChannel(item.GetAttribute("Channel"), strName, item.GetAttribute("TunerInputType"));
            const LRESULT nIndex = ::SendMessageW(hFound, LB_ADDSTRING, 0,
                                                  reinterpret_cast<LPARAM>(strName.GetString()));
            ::SendMessageW(hFound, LB_SETTOPINDEX, static_cast<WPARAM>(nIndex), 0);
            LogLine(eLogTV, u"CTVScanPerformScanPageWnd::ReadProgressFile", u"Channel found: %s", strName);
        }
    }

    CTVPlayer* m_pPlayer = nullptr;
    bool m_bDone = false;
};

class CTVScanCompletePageWnd final : public CScanPage {
public:
    using CScanPage::CScanPage;
    CWString GetTitle() override { return Translate(u"Channel scanning is complete"); }
    void OnCreateChildren() override
    {
        AddRow(AddControl(u"Static", Translate(u"Channel scanning has completed."), SS_LEFT | SS_NOPREFIX, -1),
               kScanRowHeight);
    }
};

} // namespace

// Controls are created for the devices before the players are copied as plain pointers; the
// manager keeps the owning ones. The device indexes on the pages count into this list, so it must
// keep its order while the wizard lives. The pages are added in the order they are worked through.
CTVScanWizardWnd::CTVScanWizardWnd(CTVDeviceManager& tvManager) : manager(tvManager)
{
    manager.CreateTVControlForAllDevices(false);
    for (const auto& spPlayer : manager.GetPlayers())
        players.push_back(spPlayer.get());
    AddPage(new CTVScanChooseTypesPageWnd(*this), true);
    AddPage(new CTVScanDigitalPageWnd(*this), true);
    AddPage(new CTVScanAnalogPageWnd(*this), true);
    AddPage(new CTVScanPerformScanPageWnd(*this), true);
    AddPage(new CTVScanCompletePageWnd(*this), true);
}

CTVScanWizardWnd::~CTVScanWizardWnd() = default;

CWString CTVScanWizardWnd::GetTitle()
{
    return Translate(u"Scan Channels");
}

// Null for an index outside the list, which covers the -1 of a page without a device.
CTVPlayer* CTVScanWizardWnd::GetPlayer(int nIndex) const
{
    return nIndex >= 0 && static_cast<size_t>(nIndex) < players.size() ? players[static_cast<size_t>(nIndex)] : nullptr;
}

void CTVScanWizardWnd::OnFinish()
{
    (void)PostHVCommandArgs(HVC_NOTIFY_TV_CHANNELS_CHANGED, 0);
    Close(1);
}

// Posts no command, unlike OnFinish, although channels found so far stay stored.
void CTVScanWizardWnd::OnCancel()
{
    Close(2);
}

// 1 means finished and 2 cancelled; anything but 1 ends as IDCANCEL. The owner is enabled before
// the window is destroyed, as Windows would otherwise activate some other window while the owner
// is disabled. The manager lets go of the wizard last, so no member may be used after that call.
void CTVScanWizardWnd::Close(int nResult)
{
    LogLine(eLogTV, u"CTVScanWizardWnd::Close", u"Scan Channels closed with %d", nResult);
    result = nResult;
    modalResult = nResult == 1 ? IDOK : IDCANCEL;
    EnableOwner();
    Destroy();
    manager.ReleaseChannelScanWindow(this);
}

// Does nothing when there is no manager or no wizard window; otherwise brings the wizard to the
// front.
void OpenTVChannelScan()
{
    CTVDeviceManager* pManager = GetTVDeviceManager(true);
    CTVScanWizardWnd* pWizard = pManager ? pManager->GetChannelScanWindow(true) : nullptr;
    if (pWizard)
        ::SetForegroundWindow(pWizard->GetHwnd());
}
