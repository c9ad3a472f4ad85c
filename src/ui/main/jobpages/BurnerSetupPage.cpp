/*
 * Collects the choices for a burn (drive, disc type, name, conversion, closing the disc) and hands
 * them to the burn service. The members hold the state and ApplyControlStates() pushes them into
 * the controls, so code that changes a member calls it afterwards. Files dropped on the page
 * gather in m_files and can fix the disc type. Next() saves the settings, prepares the writer,
 * opens the drive's own page with the files and then closes this one; a failure before that leaves
 * this page open.
 */
#include "ui/main/jobpages/BurnerSetupPage.h"

#include <algorithm>

#include "library/root/HVDBCore.h"
#include "platform/controls/Button.h"
#include "platform/controls/Edit.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/settings/Preferences.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/SkinButtonItem.h"
#include "ui/framework/SkinTextItem.h"
#include "ui/main/actionwindow/ActionWindowColours.h"
#include "ui/main/actionwindow/ActionWindowPane.h"
#include "ui/main/actionwindow/ActionWindows.h"
#include "ui/main/jobpages/BurnProgressPage.h"
#include "ui/main/jobpages/JobServices.h"
#include "ui/main/jobpages/StartPages.h"
#include "ui/main/transfer/TransferData.h"

namespace {

constexpr int kBurnerTitleText = 47;
constexpr int kSetupRowHeight = 28;
constexpr int kSetupBaseHeight = 46;
constexpr int kControlHeight = 20;
constexpr int kControlWidth = 190;
// An index into kConversionNames: 4 is "Convert to WMA, allow MP3", the stand-by when MP3 is asked
// for but only the WMA encoder exists.
constexpr int kFallbackFormat = 4;
constexpr intptr_t kUpdateBurnViewsMask = 24;
constexpr const char16_t* kDiscNamePlaceholder = u"<disc name>";
constexpr const char16_t* kSettingDrive = u"Burning - CD Drive";
constexpr const char16_t* kSettingDiscType = u"Burning - CD Type";
// The position is the value: the list index is stored as m_nConversion and read as nChoice in
// ResolveBurnConversion(). A new entry also needs the clamps to 0..4 widened, and reordering would
// change what a saved format means.
constexpr const char16_t* kConversionNames[] = {u"No Conversion", u"Convert to MP3", u"Convert to WMA",
                                                u"Convert to MP3, allow WMA", u"Convert to WMA, allow MP3"};

IBurnJobs* Burns()
{
    return JobServices().pBurns;
}

// Null for a missing control as well as for one of another type, so each caller tests it.
VXComboBox* Combo(const VXWndRef& ref)
{
    return dynamic_cast<VXComboBox*>(ref.GetRegisteredWnd());
}

} // namespace

// Maps a choice to the encoder and format to save, and tells whether the choice itself can be met.
// Choice 3 with only WMA present gives the WMA encoder, format 4 and false; choice 2 without WMA
// gives format 0 and false. Choice 0 needs no encoder and is always available.
SBurnConversion ResolveBurnConversion(int nChoice, bool bHasMP3, bool bHasWMA)
{
    if (nChoice == 1 || nChoice == 3) {
        if (bHasMP3)
            return SBurnConversion{kMP3Encoder, nChoice, true};
        // The WMA fallback only where that encoder exists.
        return bHasWMA ? SBurnConversion{kWMAEncoder, kFallbackFormat, false} : SBurnConversion{kWMAEncoder, 0, false};
    }
    if (nChoice == 2 || nChoice == 4)
        return bHasWMA ? SBurnConversion{kWMAEncoder, nChoice, true} : SBurnConversion{kWMAEncoder, 0, false};
    return SBurnConversion{kWMAEncoder, 0, true};
}

// Counts the rows LayoutChildren() places, so the two must change together. Audio with the drive
// hidden is one row: 28 + 46 = 74. Data with the drive shown and a conversion is 2 + 3 + 1 = 6
// rows: 168 + 46 = 214.
int BurnerSetupHeight(bool bShowDrive, int nDiscType, int nConversion)
{
    int nRows = 1 + (bShowDrive ? 1 : 0);
    if (nDiscType == kDiscTypeData)
        nRows += 3 + (nConversion != 0 ? 1 : 0);
    return kSetupRowHeight * nRows + kSetupBaseHeight;
}

CWString BurnDiscName(const CWString& strTyped)
{
    if (strTyped.IsEmpty() || strTyped == Translate(kDiscNamePlaceholder))
        return Translate(u"My CD");
    // Cut here as well, because EM_LIMITTEXT limits what the user enters but not text set by the
    // program.
    return CWString(strTyped.View().substr(0, kMaxDiscNameLength));
}

CActionWindowPageBurnerSetup::CActionWindowPageBurnerSetup(CActionWindowPane& pane)
    : CActionWindowPageBase(pane), m_files(GetHVDB())
{
}

HWND CActionWindowPageBurnerSetup::GetControl(EControlId eId) const
{
    switch (eId) {
    case IdDrive:
        return m_drive.GetHwnd();
    case IdDiscType:
        return m_discType.GetHwnd();
    case IdDiscName:
        return m_discName.GetHwnd();
    case IdCloseDisc:
        return m_closeDisc.GetHwnd();
    case IdConversion:
        return m_conversion.GetHwnd();
    }
    return nullptr;
}

HWND CActionWindowPageBurnerSetup::Create(const VXWndRef& refParent)
{
    HWND hWnd = CActionWindowPageBase::Create(refParent);
    if (!hWnd)
        return nullptr;
    IBurnJobs* pBurns = Burns();
    // The stored number may be anything, and it is used below as an index into the two-entry type
    // list, so it is clamped first.
    m_nDiscType = std::clamp(g_PreferencesKey.ReadInt(kSettingDiscType, kDiscTypeAudio), kDiscTypeAudio, kDiscTypeData);
    m_bCloseDisc = pBurns && pBurns->GetCloseDisc();
    m_nConversion = pBurns ? std::clamp(pBurns->GetTranscodeFormat(), 0, 4) : 0;
    m_drive = AddComboBox(true);
    m_discType = AddComboBox(true);
    m_discName = AddStdEdit(CWString(), false, false, false);
    m_conversion = AddComboBox(true);
    m_closeDisc = AddCheckbox(Translate(u"Close disc"), m_bCloseDisc ? 1 : 0);
    const std::pair<VXWndRef*, int> aIds[] = {{&m_drive, IdDrive},
                                              {&m_discType, IdDiscType},
                                              {&m_discName, IdDiscName},
                                              {&m_conversion, IdConversion},
                                              {&m_closeDisc, IdCloseDisc}};
    // Gives the controls the ids that OnSelChangeCommand() and OnCommand() branch on; without them
    // a change could not be told apart by control.
    for (const auto& [pRef, nId] : aIds)
        if (HWND hControl = pRef->GetHwnd())
            ::SetWindowLongW(hControl, GWL_ID, nId);
    if (HWND hName = m_discName.GetHwnd()) {
        ::SendMessageW(hName, EM_LIMITTEXT, kMaxDiscNameLength, 0);
        const CWString strCue = Translate(kDiscNamePlaceholder);
        ::SendMessageW(hName, EM_SETCUEBANNER, 0, reinterpret_cast<LPARAM>(strCue.GetString()));
    }
    const CWString strSaved = g_PreferencesKey.ReadString(kSettingDrive);
    // The first burner is chosen when the saved drive is gone or was never saved. The comparison
    // ignores case.
    int nSelect = 0;
    if (VXComboBox* pDrives = Combo(m_drive)) {
        const auto aBurners = pBurns ? pBurns->GetBurners() : std::vector<std::pair<CWString, CWString>>();
        for (size_t i = 0; i < aBurners.size(); ++i) {
            // Kept in the same order as the drop list, since SelectedDrive() turns the selected
            // index back into a drive through this array.
            m_astrDrives.push_back(aBurners[i].first);
            pDrives->GetData()->AddItem(aBurners[i].second, aBurners[i].first);
            if (aBurners[i].first.CompareNoCase(strSaved) == 0)
                nSelect = static_cast<int>(i);
        }
        pDrives->SelectIndex(nSelect);
    }
    // Hidden only when there is exactly one burner and so nothing to choose. With none, the empty
    // list stays visible.
    m_bShowDrive = m_astrDrives.size() != 1;
    if (VXComboBox* pTypes = Combo(m_discType)) {
        pTypes->GetData()->AddItem(Translate(u"Audio CD"), u"0");
        pTypes->GetData()->AddItem(Translate(u"Data CD or DVD"), u"1");
        pTypes->SelectIndex(m_nDiscType);
    }
    if (VXComboBox* pConversions = Combo(m_conversion)) {
        for (const char16_t* pszName : kConversionNames)
            pConversions->GetData()->AddItem(Translate(pszName), pszName);
    }
    AddImageItem(m_pNext, Translate(u"Next >"), u"Frame", u"Button");
    AddTextItem(m_pConvertOptions, true, Translate(u"Convert Options"), false, 0,
                ActionWindowColour(kActionColourDropText), ActionWindowColour(kActionColourTitleHilight), 100, 100,
                false);
    EnsureToolTip(4000);
    // Comes last because it touches the controls and items created above.
    ApplyControlStates();
    return hWnd;
}

int CActionWindowPageBurnerSetup::Update(int /*nReason*/)
{
    GetPane().RelayoutIfExpanded();
    return 1;
}

int CActionWindowPageBurnerSetup::GetPreferredHeight()
{
    return BurnerSetupHeight(m_bShowDrive, m_nDiscType, m_nConversion);
}

void CActionWindowPageBurnerSetup::GetTitle(CWString& strTitle)
{
    strTitle = GetProductText(kBurnerTitleText);
}

// Brings the controls in line with the members; it doesn't read any choice back from them. Name,
// conversion and close-disc belong to data discs and are hidden for audio.
void CActionWindowPageBurnerSetup::ApplyControlStates()
{
    const bool bData = m_nDiscType == kDiscTypeData;
    if (HWND hType = m_discType.GetHwnd())
        ::EnableWindow(hType, !m_bDiscTypeLocked);
    m_drive.Show(m_bShowDrive ? SW_SHOW : SW_HIDE);
    for (const VXWndRef* pRef : {&m_discName, &m_conversion, &m_closeDisc})
        pRef->Show(bData ? SW_SHOW : SW_HIDE);
    if (VXComboBox* pConversions = Combo(m_conversion))
        pConversions->SelectIndex(m_nConversion);
    if (m_pConvertOptions) {
        m_pConvertOptions->SetInt(u"Enabled", m_nConversion != 0 ? 1 : 0);
        m_pConvertOptions->SetInt(u"Visible", bData && m_nConversion != 0 ? 1 : 0);
    }
    if (HWND hClose = m_closeDisc.GetHwnd())
        ::SendMessageW(hClose, BM_SETCHECK, m_bCloseDisc ? BST_CHECKED : BST_UNCHECKED, 0);
    // The type and the conversion change the number of rows, so the pane takes the new preferred
    // height before the children are placed in it.
    GetPane().RelayoutIfExpanded();
    RecalcLayout(true);
    InvalidateRect(nullptr, true);
}

// Saves the resolved conversion even when it returns false, so the service then holds the fallback
// rather than the user's choice. That is why Next() reads the format again after a failure.
bool CActionWindowPageBurnerSetup::ApplyConversion()
{
    IBurnJobs* pBurns = Burns();
    if (!pBurns)
        return false;
    const SBurnConversion conversion = ResolveBurnConversion(m_nConversion, pBurns->HasEncoder(kMP3Encoder),
                                                             pBurns->HasEncoder(kWMAEncoder));
    pBurns->SaveTranscoding(conversion.strEncoder, conversion.nFormat);
    return conversion.bAvailable;
}

void CActionWindowPageBurnerSetup::SetDiscType(int nDiscType)
{
    // Any value other than data becomes audio, including an index of -1 from a list without a
    // selection.
    m_nDiscType = nDiscType == kDiscTypeData ? kDiscTypeData : kDiscTypeAudio;
    if (IBurnJobs* pBurns = Burns()) {
        // Going to data loads the saved format, and going to audio saves the current one, so a
        // conversion picked before a switch to audio is there to load on the way back.
        if (m_nDiscType == kDiscTypeData)
            m_nConversion = std::clamp(pBurns->GetTranscodeFormat(), 0, 4);
        else
            (void)ApplyConversion();
    }
    ApplyControlStates();
}

// Only the page holds the choice at this point. ApplyConversion() saves it later: on Next with a
// data disc, on "Convert Options", or on a switch to audio.
void CActionWindowPageBurnerSetup::SetConversion(int nChoice)
{
    m_nConversion = std::clamp(nChoice, 0, 4);
    ApplyControlStates();
}

void CActionWindowPageBurnerSetup::ToggleCloseDisc()
{
    m_bCloseDisc = !m_bCloseDisc;
    ApplyControlStates();
}

// Empty without a list, without a selection or with an index past the array; Next() then stops.
CWString CActionWindowPageBurnerSetup::SelectedDrive() const
{
    VXComboBox* pDrives = Combo(m_drive);
    const int nIndex = pDrives ? pDrives->GetSelectedIndex() : -1;
    return nIndex >= 0 && nIndex < static_cast<int>(m_astrDrives.size()) ? m_astrDrives[static_cast<size_t>(nIndex)]
                                                                         : CWString();
}

void CActionWindowPageBurnerSetup::OnSelChangeCommand(UINT nId)
{
    if (nId == IdDrive) {
        // The drive is remembered as soon as it is picked, unlike the disc type, which Next()
        // writes once the writer is prepared.
        g_PreferencesKey.WriteString(kSettingDrive, SelectedDrive());
    } else if (nId == IdDiscType) {
        VXComboBox* pTypes = Combo(m_discType);
        SetDiscType(pTypes ? pTypes->GetSelectedIndex() : kDiscTypeAudio);
    } else if (nId == IdConversion) {
        VXComboBox* pConversions = Combo(m_conversion);
        SetConversion(pConversions ? pConversions->GetSelectedIndex() : 0);
    } else {
        CActionWindowPageBase::OnSelChangeCommand(nId);
    }
}

void CActionWindowPageBurnerSetup::OnCommand(UINT nId)
{
    if (nId == IdCloseDisc)
        ToggleCloseDisc();
    else
        CActionWindowPageBase::OnCommand(nId);
}

int CActionWindowPageBurnerSetup::Drop(CTransferData& drop)
{
    CMediaInfoArray* pFiles = drop.GetFiles();
    if (!pFiles)
        return 0;
    // A query only asks whether the files would be accepted, so it answers 1 and changes nothing.
    if (drop.m_bQuery != 0)
        return 1;
    const int nMode = Burns() ? Burns()->SelectBurnMode(*pFiles) : -1;
    // The latest drop decides: a mode of 0 or more fixes the type and disables its list, and a
    // negative one unlocks it again.
    m_bDiscTypeLocked = nMode >= 0;
    if (m_bDiscTypeLocked) {
        // Set directly and not through SetDiscType(), so a drop neither saves nor reloads the
        // conversion.
        m_nDiscType = nMode == kDiscTypeData ? kDiscTypeData : kDiscTypeAudio;
        if (VXComboBox* pTypes = Combo(m_discType))
            pTypes->SelectIndex(m_nDiscType);
    }
    ApplyControlStates();
    // Adds to earlier drops; the files stay here until Next() passes them on.
    m_files.Append(*pFiles);
    return 1;
}

bool CActionWindowPageBurnerSetup::Next()
{
    IBurnJobs* pBurns = Burns();
    if (!pBurns)
        return false;
    if (m_nDiscType == kDiscTypeData) {
        pBurns->SetCloseDisc(m_bCloseDisc);
        // An unavailable format does not stop the burn: the user is told, the page takes over the
        // format the service now reports, and the steps below go on with it.
        if (!ApplyConversion()) {
            ShowMessageBox(Translate(u"The selected format is not available."), Translate(u"Information"));
            m_nConversion = std::clamp(pBurns->GetTranscodeFormat(), 0, 4);
            ApplyControlStates();
        }
    }
    const CWString strDrive = SelectedDrive();
    if (strDrive.IsEmpty())
        return false;
    const CWString strName = BurnDiscName(m_discName.GetText());
    // Nothing has been opened or closed yet, so if the writer can't be prepared the user can
    // change the choices and try again.
    if (!pBurns->PrepareWriter(strDrive, m_nDiscType, strName))
        return false;
    g_PreferencesKey.WriteInt(kSettingDiscType, m_nDiscType);
    // A pane of its own: this page's pane closes below.
    GetPane().GetOwner().ShowPage(kBurnerPageName, kBurnerDrivePrefix + strDrive, true, true,
                                  m_files.GetCount() > 0 ? &m_files : nullptr, true);
    PostHVCommandArgs(HVC_UPDATE_VIEW, kUpdateBurnViewsMask);
    // Comes after ShowPage(), which gets a pointer to this page's own m_files.
    RequestClose();
    return true;
}

void CActionWindowPageBurnerSetup::LayoutChildren(VXLayoutRect& /*area*/)
{
    if (!m_pNext)
        return;
    VXRect rc = GetClientRect();
    rc = VXRect(rc.left + kJobPageMargin, rc.top + kJobPageMargin, rc.right - kJobPageMargin,
                rc.bottom - kJobPageMargin);
    const int w = rc.Width();
    const int nControl = std::min(kControlWidth, w - 2 * kJobPageMargin);
    const int nButton = std::min(kJobButtonWidth, w - 2 * kJobPageMargin);
    int y = rc.top;
    // Places a control at y and moves y down one row: with y at 10 the first control spans 10 to
    // 30 and the next starts at 38. A hidden control is not placed, so it leaves no gap.
    auto place = [&](const VXWndRef& ref) {
        ref.SetRect(VXRect(rc.left, y, rc.left + nControl, y + kControlHeight));
        y += kSetupRowHeight;
    };
    place(m_discType);
    if (m_bShowDrive)
        place(m_drive);
    if (m_nDiscType == kDiscTypeData) {
        place(m_discName);
        place(m_conversion);
        if (m_nConversion != 0) {
            // This row is as tall as the text item plus a margin, not kSetupRowHeight, so a
            // translation that wraps pushes the rest down.
            const int h = std::max(0, m_pConvertOptions->GetSize().cy);
            m_pConvertOptions->MoveTo(rc.left, y, nControl, h);
            y += h + kJobPageMargin;
        }
        place(m_closeDisc);
    }
    m_pNext->MoveTo(rc.right - nButton, y, nButton, kJobButtonHeight);
}

void CActionWindowPageBurnerSetup::OnItemClicked(int nIndex, VXSkinItem* pItem)
{
    if (pItem && pItem == m_pNext) {
        Next();
    } else if (pItem && pItem == m_pConvertOptions) {
        // The page's choice is saved before the options open, so the service already has it by
        // then. Whether its encoder exists doesn't matter at this step.
        IBurnJobs* pBurns = Burns();
        if (!pBurns || m_pConvertOptions->GetInt(u"Enabled", 1) == 0)
            return;
        (void)ApplyConversion();
        // On true the format is read back, since the options may have changed it; on false the
        // page keeps its choice.
        if (pBurns->ShowTranscodingOptions(GetHwnd())) {
            m_nConversion = std::clamp(pBurns->GetTranscodeFormat(), 0, 4);
            ApplyControlStates();
        }
    } else {
        CActionWindowPageBase::OnItemClicked(nIndex, pItem);
    }
}

CWString CActionWindowPageBurnerSetup::GetToolTipText(VXPoint pt)
{
    // Only the disc type list has a tip of its own, and it explains both types whichever is
    // selected. Other points go to the base class.
    const VXRect rcType = m_discType.GetRectInParent();
    if (VXRect::PtInRect(&rcType, pt.x, pt.y))
        return Translate(u"Audio CDs are playable in conventional CD players. (example: home CD player)") + u"\r\n" +
               Translate(u"Data CDs or DVDs are playable by a computer or an MP3 CD player. (example: car MP3 player)");
    return CActionWindowPageBase::GetToolTipText(pt);
}
