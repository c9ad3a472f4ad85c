/*
 * Shows and stores the options of one portable device at a time: a combo box picks it, property
 * rows hold its settings and a tree holds its sync selection. SelectDevice is the hub: it stores
 * the device shown so far, switches m_pDevice, loads the tree and then builds the rows. Rows are
 * found by their translated path, so building, saving and event handling must form paths from the
 * same labels. What BuildDeviceRows notes about the rows it made decides which ones SaveDeviceRows
 * reads back. Edits mostly stay in the rows until SaveDevice, which does nothing until
 * m_bInitialized is set.
 */
#include "devices/options/HandheldOptionsPage.h"

#include <algorithm>
#include <utility>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "devices/engine/HHCacheStackBuilder.h"
#include "devices/engine/HHDeviceMap.h"
#include "devices/engine/HHUploadHelper.h"
#include "devices/options/HandheldDeviceDialog.h"
#include "library/organise/Playlist.h"
#include "system/commands/HVCommand.h"
#include "system/log/LogScope.h"
#include "system/net/HelpTopics.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Dialogs.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "tools/convert/AudioConverter.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/main/explorer/HandheldViewInfo.h"
#include "ui/main/options/OptionsDlgHelper.h"

namespace {

// Top-level rows.
constexpr char16_t kAutoSync[] = u"Auto-sync on connect";
// These labels are shown translated and also identify their rows, so the same constant has to be
// used for adding, reading and comparing a row.
constexpr char16_t kDeleteNotInSync[] = u"Delete from handheld any files not in sync list";
constexpr char16_t kPlayStats[] = u"Get play stats from handheld on connect";
constexpr char16_t kAlbumArt[] = u"Enable album artwork support if possible";
constexpr char16_t kResync[] = u"Resync if Date Modified has changed";
constexpr char16_t kAutoEject[] = u"Auto-eject";
// The label is a format text: %% gives a percent sign and %s takes a value. The row is looked up
// by the unformatted text.
constexpr char16_t kVolume[] = u"Volume adjustment (-100%% to 100%%): %s%%";
constexpr char16_t kIgnoreArticles[] = u"Ignore articles (a, an & the) when sorting artists";

// Groups and their rows.
constexpr char16_t kFilesAndPaths[] = u"Files & Paths";
constexpr char16_t kUseWMDM[] = u"Use WMDM (allows protected WM content)";
constexpr char16_t kSaveCoverArt[] = u"Save cover art to 'Folder.jpg' file";
constexpr char16_t kManagement[] = u"Device management";
constexpr char16_t kAddDevice[] = u"Add device...";
constexpr char16_t kRenameDevice[] = u"Rename device...";
constexpr char16_t kRemoveDevice[] = u"Remove & ignore device...";
constexpr char16_t kRedetect[] = u"Redetect all devices... (settings will be lost)";
constexpr char16_t kConversion[] = u"Conversion";
constexpr char16_t kThreads[] = u"Simultaneous Conversions";
constexpr char16_t kAudio[] = u"Audio";
constexpr char16_t kImage[] = u"Image";
constexpr char16_t kVideo[] = u"Video";
constexpr char16_t kMode[] = u"Mode";
constexpr char16_t kEncoder[] = u"Encoder";
constexpr char16_t kEncoderSettings[] = u"Encoder Settings...";
constexpr char16_t kCoverArt[] = u"Cover Art";
constexpr char16_t kCache[] = u"Conversion Cache";
constexpr char16_t kUseStack[] = u"Cache converted file (via a stack)";
constexpr char16_t kCacheLocation[] = u"Cache location";
constexpr char16_t kCacheRule[] = u"Cache directory rule";
constexpr char16_t kBuildCache[] = u"Build cache for selected handheld";
constexpr char16_t kStopCache[] = u"Stop building cache";

// Names of stored device settings, not labels: they are never translated, and changing one would
// lose the values stored under it.
constexpr char16_t kConvertThreads[] = u"Conversion - Convert Threads";
constexpr char16_t kImageMode[] = u"Conversion - Image Conversion Mode";
constexpr char16_t kVideoMode[] = u"Conversion - Video Conversion Mode";
constexpr char16_t kUseStackFile[] = u"Conversion - Use Stack File";

// Numbers asked through GetProductOption. Each decides about a group of rows, and building and
// saving have to ask for the same one.
constexpr int kProductImageConversion = 19;
constexpr int kProductVideoConversion = 20;
constexpr int kProductConversionCache = 141;
// The position, counted from 0, of the custom size among the image choices in AddConversionRows;
// both must change together.
constexpr int kCustomImageMode = 4;
constexpr int kDefaultConvertMode = 2;
constexpr int kComboRowHeight = 28;
constexpr int kTreeLabelHeight = 18;
constexpr int kRowsTreeGap = 8;

struct SVideoName {
    const char16_t* pszName;
    int nMode;
};

// The mode numbers have gaps and differ from positions in a choice list, so rows are matched to
// modes by name. "MPEG-4", for example, is mode 6 but the third choice offered to a device that is
// no iPod.
constexpr SVideoName kVideoNames[] = {
    {u"No conversion", 0}, {u"WMV (320x240)", 1}, {u"3GP (176x144)", 2}, {u"iPod TV", 4},
    {u"iPod Native", 5},   {u"MPEG-4", 6},        {u"Flash", 7},         {u"Headplay", 10},
};

// Builds the choice text the property list expects: "None" and "On close" become "None|On close".
// A part must not contain the bar itself, and no parts give an empty text.
CWString Join(const std::vector<CWString>& astrParts)
{
    CWString strJoined;
    for (size_t i = 0; i < astrParts.size(); ++i)
        strJoined += (i > 0 ? CWString(u"|") : CWString()) + astrParts[i];
    return strJoined;
}

// Each choice is translated before joining, so the translation table needs the single words and
// not the combined text.
CWString TranslatedChoices(std::initializer_list<const char16_t*> choices)
{
    std::vector<CWString> astrChoices;
    for (const char16_t* pszChoice : choices)
        astrChoices.push_back(Translate(pszChoice));
    return Join(astrChoices);
}

// Null when the control does not exist or is no VXComboBox; callers have to check.
VXComboBox* Combo(const VXWndRef& ref)
{
    return dynamic_cast<VXComboBox*>(ref.GetRegisteredWnd());
}

// An empty location means that converted files are kept with the original.
CWString StackLocationText(const CWString& strLocation)
{
    return Translate(u"Stack location: ") + (strLocation.IsEmpty() ? Translate(u"With original") : strLocation);
}

} // namespace

// Translates each label and puts a backslash between them, none in front: kConversion, kAudio and
// kMode give "Conversion\Audio\Mode" in English. The result depends on the language, so it is fit
// for finding rows but not for storing.
CWString CPropertiesHandheldDlg::RowPath(std::initializer_list<const char16_t*> labels)
{
    CWString strPath;
    for (const char16_t* pszLabel : labels)
        strPath += (strPath.IsEmpty() ? CWString() : CWString(u"\\")) + Translate(pszLabel);
    return strPath;
}

// The tree object exists from here on, but its window is created in OnInitialize; until then
// m_spTree is valid while its GetHwnd is null. The video names are filled in now because building
// and saving rows look them up.
CPropertiesHandheldDlg::CPropertiesHandheldDlg(const CWString& strDeviceKey)
    : m_strDeviceKey(strDeviceKey), m_spTree(MakeVXWnd<CHHSyncSettingsTree>(this))
{
    FillVideoConversionNames();
}

// Destroyed here, while the object is still of this class, so that the OnDestroy override can do
// its part.
CPropertiesHandheldDlg::~CPropertiesHandheldDlg()
{
    if (IsWindow())
        Destroy();
}

// Null without a tools core, without an engine, or when the engine is no CHHDeviceMap. The callers
// in this class pass false, so opening the page does not ask for an engine to be made.
CHHDeviceMap* CPropertiesHandheldDlg::GetEngine(bool bCreate) const
{
    CHVToolsCore* pTools = GetToolsCore();
    return pTools ? dynamic_cast<CHHDeviceMap*>(pTools->GetHandheldEngine(bCreate)) : nullptr;
}

// The controls come first, as SelectDevice fills them. m_bInitialized is set last, so that nothing
// done during the set-up is taken for a choice of the user or stored.
void CPropertiesHandheldDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    if (CHVRouter* pRouter = GetRouter())
        (void)pRouter->RegisterWindow(GetHwnd());
    m_refCombo = AddComboBox(true);
    (void)m_spTree->Create(VXWndRef::FromWnd(this), VXRect(), static_cast<UINT>(NextFreeChildId()));
    m_refTreeLabel = AddAttachedLabel(Translate(u"Check any that should be included in your sync:"),
                                      VXWndRef::FromWnd(m_spTree.get()), 0);
    (void)m_spTree->Refill();
    // A page opened for a known device shows that one and leaves out the commands to remove or
    // redetect devices. A key that is not found leaves m_bManagement alone, and SelectDevice looks
    // for a device itself.
    CHHDeviceMap* pEngine = GetEngine(false);
    CHHManager* pDevice = pEngine && m_strDeviceKey.IsNotEmpty() ? pEngine->FindManager(m_strDeviceKey) : nullptr;
    if (pDevice)
        m_bManagement = false;
    SelectDevice(pDevice);
    m_bInitialized = true;
}

// Puts the combo box on top and splits the rest: rows on the left, tree on the right. At a width
// of 600 the tree gets 600 / 2 - 4 = 296 from x = 304, and the rows get 304 - 8 = 296.
void CPropertiesHandheldDlg::LayoutChildren(VXLayoutRect& area)
{
    CPropertiesBaseDlg::LayoutChildren(area);
    const VXRect rcAll = area.GetArea(1);
    const int nTop = rcAll.top + kComboRowHeight;
    int nTreeWidth = rcAll.Width() / 2 - 4;
    // Below a width of 8 the half turns negative; the tree then takes the full width and the rows
    // shrink to 0.
    if (nTreeWidth < 0)
        nTreeWidth = rcAll.Width();
    const int nTreeLeft = rcAll.right - nTreeWidth;
    m_refCombo.SetRect(VXRect(rcAll.left, rcAll.top, rcAll.right, nTop - 4));
    m_refTreeLabel.SetRect(VXRect(nTreeLeft, nTop, rcAll.right, nTop + kTreeLabelHeight));
    // Layout may run while a window does not exist yet, so both handles are checked.
    if (m_spTree->GetHwnd())
        m_spTree->SetWindowPos(VXWndRef(), nTreeLeft, nTop + kTreeLabelHeight, nTreeWidth,
                               std::max(0, rcAll.bottom - nTop - kTreeLabelHeight), SWP_NOZORDER | SWP_NOACTIVATE);
    if (GetRows().GetHwnd())
        GetRows().SetWindowPos(VXWndRef(), rcAll.left, nTop, std::max(0, nTreeLeft - kRowsTreeGap - rcAll.left),
                               std::max(0, rcAll.bottom - nTop), SWP_NOZORDER | SWP_NOACTIVATE);
    EqualizeAttachedWidths();
}

void CPropertiesHandheldDlg::OnHelp()
{
    (void)OpenHelpTopic(kHandheldHelpTopic);
}

// The other way to SaveDevice, next to switching devices: the device still shown has its edits
// stored here.
int CPropertiesHandheldDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    SaveDevice();
    return 1;
}

LRESULT CPropertiesHandheldDlg::OnHVCommand(WPARAM wParam, LPARAM lParam)
{
    if (static_cast<int>(wParam) == kHVCNotifyDevicesChanged) {
        // For a device that is still initialized this just refills the combo box, so unsaved edits
        // stay in the rows. With none selected, it gives the page the chance to pick up a device
        // that has appeared.
        SelectDevice(m_pDevice);
        return 1;
    }
    // The tree is not registered itself; a new playlist reaches it through the page.
    if (static_cast<int>(wParam) == HVC_NOTIFY_PLAYLIST_ADDED)
        (void)m_spTree->OnHVCommand(wParam, lParam);
    return CPropertiesBaseDlg::OnHVCommand(wParam, lParam);
}

void CPropertiesHandheldDlg::OnComboNotify(VXMessageWnd* pSender, UINT nCode)
{
    // m_bInitialized is off while FillDeviceList changes the combo box, so a change made by the
    // program does not select a device again.
    if (nCode == 1 && m_bInitialized && pSender == m_refCombo.GetRegisteredWnd())
        SelectDevice(GetSelectedDevice());
    CPropertiesBaseDlg::OnComboNotify(pSender, nCode);
}

// Undoes OnInitialize: the router lets go of the window before it disappears, and the tree's
// window is destroyed before the base cleans up.
void CPropertiesHandheldDlg::OnDestroy()
{
    if (CHVRouter* pRouter = GetRouter())
        (void)pRouter->UnregisterWindow(GetHwnd());
    if (m_spTree->GetHwnd())
        m_spTree->Destroy();
    CPropertiesBaseDlg::OnDestroy();
}

// ---- Devices

void CPropertiesHandheldDlg::FillDeviceList()
{
    // m_astrNames and m_anDeviceIds are filled in step: entry i of the combo box belongs to device
    // number i of the second list. GetSelectedDevice relies on this, so an entry must not be added
    // to one list alone.
    m_anDeviceIds.clear();
    m_astrNames.RemoveAll();
    CWString strShown;
    if (CHHDeviceMap* pEngine = GetEngine(false)) {
        std::vector<CHHManager*> aDevices;
        (void)pEngine->GetDeviceList(aDevices, false, false);
        for (CHHManager* pDevice : aDevices) {
            const CWString strName = pDevice->GetDisplayableName(true);
            m_astrNames.Add(strName);
            m_anDeviceIds.push_back(pDevice->GetDeviceNumber());
            // Devices are matched by UID, not by name, as two devices may be named alike.
            if (m_pDevice && pDevice->GetDeviceUID() == m_pDevice->GetDeviceUID())
                strShown = strName;
        }
    }
    // This placeholder has no partner in m_anDeviceIds, so GetSelectedDevice looks up number 0 for
    // it.
    if (m_astrNames.IsEmpty())
        m_astrNames.Add(Translate(u"(No handhelds present)"));
    if (strShown.IsEmpty())
        strShown = m_astrNames[0];
    if (VXComboBox* pCombo = Combo(m_refCombo)) {
        // The old value is put back instead of true, because the first call comes from
        // OnInitialize, before the flag may be set.
        const bool bWasInitialized = std::exchange(m_bInitialized, false);
        pCombo->SetSelectionText(strShown, &m_astrNames);
        m_bInitialized = bWasInitialized;
    }
}

// Switches the page to a device; null asks the engine for one. The same device again just updates
// the names, any other outcome stores the old device and loads everything anew.
void CPropertiesHandheldDlg::SelectDevice(CHHManager* pDevice)
{
    CHHDeviceMap* pEngine = GetEngine(false);
    if (!pDevice && pEngine) {
        CWString strKey;
        pDevice = pEngine->GetManager(strKey);
    }
    // A device that is not initialized is treated as none: the tree is disabled and the device's
    // rows are left out.
    if (pDevice && !pDevice->IsInitialized())
        pDevice = nullptr;
    // Leaving early keeps edits that are still in the rows; a rebuild would replace them with the
    // stored values.
    if (pDevice && pDevice == m_pDevice) {
        FillDeviceList();
        return;
    }
    // This must come before m_pDevice changes, since SaveDevice writes the rows into m_pDevice.
    // Callers whose device is gone set m_pDevice to null first, which turns this call into
    // nothing.
    SaveDevice();
    m_pDevice = pDevice;
    FillDeviceList();
    // The tree is loaded before the rows are built, because BuildDeviceRows asks it whether
    // anything is selected.
    if (m_spTree->GetHwnd())
        ::EnableWindow(m_spTree->GetHwnd(), m_pDevice ? TRUE : FALSE);
    (void)m_spTree->LoadFromDevice(m_pDevice);
    BuildDeviceRows();
}

// Null when nothing is selected or the engine does not know the number; SelectDevice then asks the
// engine for a device.
CHHManager* CPropertiesHandheldDlg::GetSelectedDevice()
{
    VXComboBox* pCombo = Combo(m_refCombo);
    const int nIndex = pCombo ? pCombo->GetSelectedIndex() : -1;
    if (nIndex < 0)
        return nullptr;
    const int nId = nIndex < static_cast<int>(m_anDeviceIds.size()) ? m_anDeviceIds[nIndex] : 0;
    CHHDeviceMap* pEngine = GetEngine(false);
    return pEngine ? pEngine->FindManagerByNumber(nId) : nullptr;
}

void CPropertiesHandheldDlg::SaveDevice()
{
    // Before the set-up is complete the rows do not yet show the device, and storing them would
    // overwrite its settings.
    if (!m_pDevice || !m_bInitialized)
        return;
    {
        // Some thirty settings: the file is written once for all of them.
        CSettingsWriteBatch batch;
        SaveDeviceRows();
        (void)m_spTree->SaveToDevice(m_pDevice);
    }
    // This stands after the block above, so the batch has ended and the settings are written
    // before the helper refreshes.
    if (CHHUploadHelper* pHelper = m_pDevice->GetUploadHelper(false, false))
        (void)pHelper->Refresh(true, true);
    LogLine(eLogHandheld, u"CPropertiesHandheldDlg::SaveDevice", u"Stored the options of %s",
            m_pDevice->GetDisplayableName(true));
}

// Loads tree and rows from the device without storing first, so edits not yet saved are lost.
// Callers run SaveDevice beforehand.
void CPropertiesHandheldDlg::RefreshDeviceRows()
{
    if (m_spTree->GetHwnd())
        ::EnableWindow(m_spTree->GetHwnd(), m_pDevice ? TRUE : FALSE);
    (void)m_spTree->LoadFromDevice(m_pDevice);
    BuildDeviceRows();
}

// For a change between no selection and some selection in the tree. Saving comes first and still
// uses the old m_nHasSyncItems, which matches the rows on screen; building then updates it. On the
// first tick it goes from 0 to 1: "SyncOnConnect" is not read, as it had no row, and then gets one
// with its stored value.
void CPropertiesHandheldDlg::RebuildRowsForSyncSelection()
{
    SaveDeviceRows();
    BuildDeviceRows();
}

// ---- Rows

int CPropertiesHandheldDlg::GetDescriptionInt(const char16_t* pszName) const
{
    return m_pDevice ? m_pDevice->GetDescription().GetInt(pszName, 0) : 0;
}

void CPropertiesHandheldDlg::BuildDeviceRows()
{
    // Kept for SaveDeviceRows, which has to know if the two rows that depend on a selection were
    // added.
    m_nHasSyncItems = m_spTree->HasSelection() ? 1 : 0;
    // The encoder row refers to this list by position, so it is read again for each build.
    m_astrEncoders = CConversionEncoders::ListInstalledEncoderNames();
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    // Type and WMDM support are noted as they are now. Saving goes by these notes and not by the
    // device, whose answers may have changed since the rows were made.
    m_nBuiltType = m_pDevice ? m_pDevice->GetDeviceType() : kHHDeviceUnknown;
    m_bBuiltWMDM = m_pDevice && m_pDevice->CanUseWMDM();
    if (m_pDevice) {
        AddDeviceRows();
        AddConversionRows();
        if (m_bBuiltWMDM)
            (void)rows.AddNumberRow(RowPath({kFilesAndPaths, kUseWMDM}), GetDescriptionInt(u"UseWMDM"), CWString());
        (void)m_pDevice->FillPropertyRows(rows, Translate(kFilesAndPaths));
    }
    // These rows are added without a device too, so that a first one can be added.
    AddManagementRows();
    // No refresh is needed here, since LoadRows shows the finished rows below.
    UpdateImageModeLabel(false);
    // The group paths end in a backslash here, unlike the paths of single rows. Groups that depend
    // on a product option are listed only when that option is there.
    CWStringArray astrExpand;
    astrExpand.Add(RowPath({kConversion, kAudio}) + u"\\");
    if (GetProductOption(kProductImageConversion))
        astrExpand.Add(RowPath({kConversion, kImage}) + u"\\");
    if (GetProductOption(kProductVideoConversion))
        astrExpand.Add(RowPath({kConversion, kVideo}) + u"\\");
    astrExpand.Add(RowPath({kManagement}) + u"\\");
    CWStringArray astrCollapse;
    if (GetProductOption(kProductConversionCache))
        astrCollapse.Add(RowPath({kConversion, kCache}) + u"\\");
    astrCollapse.Add(RowPath({kConversion}) + u"\\");
    rows.LoadRows(&astrExpand, &astrCollapse);
}

void CPropertiesHandheldDlg::AddDeviceRows()
{
    VXPropertyList& rows = GetRows();
    // Uses the noted type, so that the rows agree with what SaveDeviceRows expects later. A
    // condition changed here has to be changed there as well.
    const int nType = m_nBuiltType;
    // Check boxes and choices, added in the order of their labels.
    struct SRow {
        // Empty choices make a check box, others a choice row. A null pszProperty marks the volume
        // row, which shows two settings at once.
        CWString strLabel;
        const char16_t* pszProperty;
        CWString strChoices;
    };
    std::vector<SRow> aRows;
    // Without a selection in the tree there is nothing to sync, so neither option is offered.
    if (m_nHasSyncItems == 1) {
        aRows.push_back({Translate(kAutoSync), u"SyncOnConnect", CWString()});
        aRows.push_back({Translate(kDeleteNotInSync), u"DeleteFilesNotInSync", CWString()});
    }
    if (nType == kHHDeviceWMDM || nType == kHHDeviceIpod)
        aRows.push_back({Translate(kPlayStats), u"GetPlayStatsFromDevice", CWString()});
    aRows.push_back({Translate(kAlbumArt), u"AlbumArtEnabled", CWString()});
    if (nType != kHHDeviceWMDM)
        aRows.push_back({Translate(kResync), u"ResyncIfDateModified", CWString()});
    if (nType == kHHDeviceIpod) {
        // The stored EjectMode is the position in this list: 0 for None, 1 for On close, 2 for
        // After sync. Another order would change the meaning of stored values.
        aRows.push_back(
            {Translate(kAutoEject), u"EjectMode", TranslatedChoices({u"None", u"On close", u"After sync"})});
        aRows.push_back({Translate(kVolume), nullptr, CWString()});
        aRows.push_back({Translate(kIgnoreArticles), u"IgnoreArticlesArtist", CWString()});
    }
    // Sorted by the translated text, so the order of the rows differs between languages; nothing
    // may rely on a row's position.
    std::sort(aRows.begin(), aRows.end(),
              [](const SRow& a, const SRow& b) { return a.strLabel.CompareNoCase(b.strLabel.View()) < 0; });
    for (const SRow& row : aRows) {
        if (!row.pszProperty) {
            (void)rows.AddCheckEditRow(row.strLabel, GetDescriptionInt(u"VolumeAdjustEnabled"),
                                       IntToText(GetDescriptionInt(u"VolumeAdjustPercent")));
            // The limits match the range named in the label.
            rows.SetRowRange(row.strLabel, -100, 100);
        } else {
            (void)rows.AddNumberRow(row.strLabel, GetDescriptionInt(row.pszProperty), row.strChoices, nullptr,
                                    row.strChoices.IsEmpty() ? 0 : 1);
        }
    }
}

void CPropertiesHandheldDlg::AddConversionRows()
{
    VXPropertyList& rows = GetRows();
    CHHManager& device = *m_pDevice;
    // The row counts from 0 and the setting from 1. A stored 9 is cut to 4 and shown as position
    // 3; without a stored value 2 threads give position 1. SaveConversionRows adds the 1 again.
    const int nThreads = std::clamp(device.GetDeviceSettingInt(kConvertThreads, 2), 1, 4);
    (void)rows.AddNumberRow(RowPath({kConversion, kThreads}), nThreads - 1, u"1|2|3|4", nullptr, 1);
    (void)rows.AddNumberRow(RowPath({kConversion, kAudio, kMode}), device.GetAudioConversion().nMode,
                            TranslatedChoices({u"Never convert", u"Always convert", u"Convert unsupported formats",
                                               u"Convert unsupported formats and high bitrates"}),
                            nullptr, 1);
    const CWString strEncoder = device.GetConversionEncoderName();
    // An encoder that is not installed is not in the list, and the row then shows the first entry.
    const auto it = std::find(m_astrEncoders.begin(), m_astrEncoders.end(), strEncoder);
    (void)rows.AddNumberRow(RowPath({kConversion, kAudio, kEncoder}),
                            it == m_astrEncoders.end() ? 0 : static_cast<int>(it - m_astrEncoders.begin()),
                            Join(m_astrEncoders), nullptr, 1);
    (void)rows.AddCommandRow(RowPath({kConversion, kAudio, kEncoderSettings}));
    (void)rows.AddNumberRow(RowPath({kConversion, kAudio, kCoverArt}), GetDescriptionInt(u"CoverArtTagRule"),
                            TranslatedChoices({u"No Change", u"Add to Tags", u"Remove from Tags"}), nullptr, 1);
    if (GetProductOption(kProductImageConversion))
        (void)rows.AddNumberRow(RowPath({kConversion, kImage, kMode}), device.GetDeviceSettingInt(kImageMode, 0),
                                TranslatedChoices({u"No conversion", u"JPEG (original size)", u"JPEG (640x480)",
                                                   u"JPEG (320x240)", u"JPEG (custom size -- click to configure)"}),
                                nullptr, 1);
    if (GetProductOption(kProductVideoConversion)) {
        CWString strChoices;
        int nChoice = 0;
        // A device that brings its own conversion profile gets this single entry in place of a
        // real choice.
        if (device.GetDescription().GetVideoConversionProfile().IsNotEmpty()) {
            strChoices = Translate(u"Conversion set by device");
        } else {
            // The lists are picked by mode number, and their order is not that of the modes. An
            // iPod gets "No conversion|iPod Native|iPod TV", with modes 0, 5 and 4; other devices
            // get modes 0, 1, 6 and 2. The first name goes without a bar in front.
            strChoices = m_nBuiltType == kHHDeviceIpod
                             ? GetVideoConversionName(0, false) + GetVideoConversionName(5, true) +
                                   GetVideoConversionName(4, true)
                             : GetVideoConversionName(0, false) + GetVideoConversionName(1, true) +
                                   GetVideoConversionName(6, true) + GetVideoConversionName(2, true);
            nChoice = FindVideoConversionChoice(&device, strChoices);
        }
        (void)rows.AddNumberRow(RowPath({kConversion, kVideo, kMode}), nChoice, strChoices, nullptr, 1);
    }
    if (GetProductOption(kProductConversionCache)) {
        // The row shows a description and not the bare path, so the path is kept in this member
        // and saved from there.
        m_strStackLocation = device.GetConversionStackLocation();
        (void)rows.AddNumberRow(RowPath({kConversion, kCache, kUseStack}), device.GetUseStackFile(), CWString());
        (void)rows.AddCommandListRow(RowPath({kConversion, kCache, kCacheLocation}),
                                     TranslatedChoices({u"With original (ignores directory rule)", u"Custom"}));
        rows.SetRowValueText(RowPath({kConversion, kCache, kCacheLocation}), StackLocationText(m_strStackLocation), 0);
        (void)rows.AddEditRow(RowPath({kConversion, kCache, kCacheRule}), device.GetConversionStackRule());
        // The command appears only while the stored option is on, and its label depends on whether
        // a build is running. After a start or stop the rows therefore have to be built again.
        if (device.GetUseStackFile() == 1)
            (void)rows.AddCommandRow(RowPath({kConversion, kCache, IsCacheBuildRunning() ? kStopCache : kBuildCache}));
    }
}

// Adding works without a device, renaming and removing need one. Removing and redetecting also
// need m_bManagement, which is cleared for a page opened for one known device.
void CPropertiesHandheldDlg::AddManagementRows()
{
    VXPropertyList& rows = GetRows();
    (void)rows.AddCommandRow(RowPath({kManagement, kAddDevice}));
    if (m_pDevice)
        (void)rows.AddCommandRow(RowPath({kManagement, kRenameDevice}));
    if (m_pDevice && m_bManagement)
        (void)rows.AddCommandRow(RowPath({kManagement, kRemoveDevice}));
    if (m_bManagement)
        (void)rows.AddCommandRow(RowPath({kManagement, kRedetect}));
}

// The reverse of AddDeviceRows and AddConversionRows. A row is read under the same condition under
// which it was added, because a row that does not exist has no value worth storing.
void CPropertiesHandheldDlg::SaveDeviceRows()
{
    if (!m_pDevice || !m_bInitialized)
        return;
    const VXPropertyList& rows = GetRows();
    CHHDeviceDescription& description = m_pDevice->GetDescription();
    // Fits top-level rows only: it translates a single label and puts no group in front. Despite
    // its name it also stores choices, as their position.
    const auto StoreCheck = [&](const char16_t* pszLabel, const char16_t* pszProperty) {
        description.SetInt(pszProperty, rows.GetRowValueNumber(Translate(pszLabel)));
    };
    if (m_nHasSyncItems == 1) {
        StoreCheck(kDeleteNotInSync, u"DeleteFilesNotInSync");
        StoreCheck(kAutoSync, u"SyncOnConnect");
    }
    if (m_nBuiltType == kHHDeviceIpod) {
        StoreCheck(kAutoEject, u"EjectMode");
        // The volume row is one row with two values, the check mark and the percentage, and each
        // goes to its own setting.
        int bChecked = 0;
        CWString strPercent;
        (void)rows.GetCheckEditValue(Translate(kVolume), bChecked, strPercent);
        description.SetInt(u"VolumeAdjustEnabled", bChecked);
        description.SetInt(u"VolumeAdjustPercent", static_cast<int>(TextToInt64(strPercent)));
        StoreCheck(kIgnoreArticles, u"IgnoreArticlesArtist");
    }
    if (m_nBuiltType == kHHDeviceWMDM || m_nBuiltType == kHHDeviceIpod)
        StoreCheck(kPlayStats, u"GetPlayStatsFromDevice");
    const bool bCacheRows = GetProductOption(kProductConversionCache);
    StoreCheck(kAlbumArt, u"AlbumArtEnabled");
    if (m_nBuiltType != kHHDeviceWMDM)
        StoreCheck(kResync, u"ResyncIfDateModified");
    // This row lies in a group, so it needs the full path and cannot go through StoreCheck.
    if (m_bBuiltWMDM)
        description.SetInt(u"UseWMDM", rows.GetRowValueNumber(RowPath({kFilesAndPaths, kUseWMDM})));
    SaveConversionRows(bCacheRows);
    (void)m_pDevice->SavePropertyRows(rows, Translate(kFilesAndPaths));
}

// Stores the rows of the Conversion group. bCacheRows says whether the cache rows were built;
// without them the stored cache settings are left untouched.
void CPropertiesHandheldDlg::SaveConversionRows(bool bCacheRows)
{
    const VXPropertyList& rows = GetRows();
    CHHManager& device = *m_pDevice;
    if (bCacheRows) {
        device.SetDeviceSettingInt(kUseStackFile, rows.GetRowValueNumber(RowPath({kConversion, kCache, kUseStack})));
        // Taken from the member, since the row's text is "Stack location: ..." and not a path.
        device.SetConversionStackLocation(m_strStackLocation);
        CWString strRule;
        (void)rows.GetRowValueText(RowPath({kConversion, kCache, kCacheRule}), strRule);
        device.SetConversionStackRule(strRule);
    }
    // Position back to number: entry 3 is stored as 4 threads.
    device.SetDeviceSettingInt(kConvertThreads, rows.GetRowValueNumber(RowPath({kConversion, kThreads})) + 1);
    device.SetAudioConversionMode(rows.GetRowValueNumber(RowPath({kConversion, kAudio, kMode})));
    CWString strEncoder;
    (void)rows.GetRowValueText(RowPath({kConversion, kAudio, kEncoder}), strEncoder, 1);
    // The text is empty when no encoder is installed; the stored name is then kept.
    if (strEncoder.IsNotEmpty())
        device.SetConversionEncoderName(strEncoder);
    device.GetDescription().SetInt(u"CoverArtTagRule",
                                   rows.GetRowValueNumber(RowPath({kConversion, kAudio, kCoverArt})));
    if (GetProductOption(kProductImageConversion))
        device.SetDeviceSettingInt(kImageMode, rows.GetRowValueNumber(RowPath({kConversion, kImage, kMode})));
    if (GetProductOption(kProductVideoConversion)) {
        // The shown text is read, not the position, because the lists differ by device type.
        // "MPEG-4" at position 2 is stored as mode 6.
        CWString strVideo;
        (void)rows.GetRowValueText(RowPath({kConversion, kVideo, kMode}), strVideo, 1);
        device.SetDeviceSettingInt(kVideoMode, FindVideoConversionMode(strVideo));
    }
}

void CPropertiesHandheldDlg::UpdateImageModeLabel(bool bRefresh)
{
    VXPropertyList& rows = GetRows();
    const CWString strPath = RowPath({kConversion, kImage, kMode});
    // The row is missing without a device or without the image option.
    if (!rows.FindRowByPath(strPath))
        return;
    // Cleared first, so that a size shown earlier disappears when another mode is chosen.
    rows.SetRowLabel(strPath, VXPropertyList::c_pszNoLabel);
    // The custom choice shows its actual size: 640 by 480 gives "JPEG (640x480)" in place of the
    // hint to click.
    if (rows.GetRowValueNumber(strPath) == kCustomImageMode) {
        const std::pair<int, int> size = m_pDevice ? m_pDevice->GetImageConversionCustomSize() : std::pair(640, 480);
        rows.SetRowLabel(strPath, CWString::FormatNew(u"%s (%s)", Translate(u"JPEG"), FormatSizePair(size, u"x")));
    }
    if (bRefresh)
        rows.RefreshRows();
}

// ---- Video conversion names

void CPropertiesHandheldDlg::FillVideoConversionNames()
{
    // Keyed by the translated name, because that is the text the row returns on saving.
    for (const SVideoName& name : kVideoNames)
        m_mapVideoNames[Translate(name.pszName)] = name.nMode;
}

int CPropertiesHandheldDlg::FindVideoConversionMode(const CWString& strName) const
{
    // A name that is not in the map gives 0, the same as "No conversion".
    const auto it = m_mapVideoNames.find(strName);
    return it == m_mapVideoNames.end() ? 0 : it->second;
}

// An unknown mode gives an empty text even when a separator is asked for, so it leaves no empty
// entry in the choices.
CWString CPropertiesHandheldDlg::GetVideoConversionName(int nMode, bool bSeparator) const
{
    for (const SVideoName& name : kVideoNames)
        if (name.nMode == nMode)
            return (bSeparator ? CWString(u"|") : CWString()) + Translate(name.pszName);
    return CWString();
}

// Finds the position of the device's mode in the choices offered: mode 6 in the list for other
// devices is "MPEG-4", position 2. A mode that is not offered, such as 7 (Flash), gives position
// 0.
int CPropertiesHandheldDlg::FindVideoConversionChoice(const CHHManager* pDevice, const CWString& strChoices) const
{
    if (!pDevice)
        return 0;
    const CWString strName = GetVideoConversionName(pDevice->GetVideoConversionMode(), false);
    CWStringArray astrChoices;
    // Empty parts are kept, so that the index found here equals the position in the row's list.
    astrChoices.Split(strChoices.View(), u"|", false, ESplitEmpty::Keep);
    for (int i = 0; i < astrChoices.GetCount(); ++i)
        if (strName.IsNotEmpty() && astrChoices[i].CompareNoCase(strName.View()) == 0)
            return i;
    return 0;
}

// ---- Events

int CPropertiesHandheldDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    // The row is known by its path alone, so each command is compared with the path it was added
    // under, regardless of case. What belongs to no conversion row goes on to
    // RunManagementCommand.
    if (nEvent == kVXPropertyNoticeCommand) {
        if (strPath.CompareNoCase(RowPath({kConversion, kAudio, kEncoderSettings}).View()) == 0) {
            ConfigureEncoder();
        } else if (m_pDevice && strPath.CompareNoCase(RowPath({kConversion, kCache, kBuildCache}).View()) == 0) {
            StartCacheBuild();
        } else if (m_pDevice && strPath.CompareNoCase(RowPath({kConversion, kCache, kStopCache}).View()) == 0) {
            StopCacheBuild();
            // RefreshDeviceRows reads everything from the device, so the edits on screen have to
            // be stored first.
            SaveDevice();
            RefreshDeviceRows();
        } else {
            RunManagementCommand(strPath);
        }
    } else if (nEvent == kVXPropertyNoticeChanged) {
        OnRowChanged(strPath);
    } else if (nEvent == kVXPropertyNoticeCommandListEntry &&
               strPath.StartsWith(RowPath({kConversion, kCache, kCacheLocation}).View(), ECase::Insensitive)) {
        // The chosen entry's text is at the end of the path, so its end decides between the two
        // choices. The length is checked first, so that Right is not asked for more than there is.
        const CWString strCustom = Translate(u"Custom");
        ChooseCacheLocation(strPath.GetLength() >= strCustom.GetLength() &&
                            strPath.Right(strCustom.GetLength()).CompareNoCase(strCustom.View()) == 0);
    }
    return 1;
}

// The device is checked again for rename and remove, as both use m_pDevice without a check of
// their own.
void CPropertiesHandheldDlg::RunManagementCommand(const CWString& strPath)
{
    if (strPath.CompareNoCase(RowPath({kManagement, kAddDevice}).View()) == 0)
        AddDevice();
    else if (m_pDevice && strPath.CompareNoCase(RowPath({kManagement, kRenameDevice}).View()) == 0)
        RenameDevice();
    else if (m_pDevice && strPath.CompareNoCase(RowPath({kManagement, kRemoveDevice}).View()) == 0)
        RemoveAndIgnoreDevice();
    else if (strPath.CompareNoCase(RowPath({kManagement, kRedetect}).View()) == 0)
        RedetectDevices();
}

void CPropertiesHandheldDlg::AddDevice()
{
    CHHManager* pNew = RunFolderDeviceDialog(GetHwnd());
    // Selecting the new device also stores the edits of the one shown before.
    if (pNew)
        SelectDevice(pNew);
}

void CPropertiesHandheldDlg::RenameDevice()
{
    CWString strName;
    if (AskForText(strName, Translate(u"Device display name:"), Translate(u"Device Name"),
                   m_pDevice->GetDisplayableName(false)) != IDOK)
        return;
    m_pDevice->SetDisplayableName(strName, true);
    PostHVCommandArgs(kHVCNotifyDevicesChanged);
    // The same device is selected again, which refills the combo box with the new name at once and
    // leaves the rows as they are.
    SelectDevice(m_pDevice);
}

void CPropertiesHandheldDlg::RemoveAndIgnoreDevice()
{
    CHandheldViewInfo info(m_pDevice->GetDeviceUID(), CWString());
    if (!info.Delete())
        return;
    // Set to null before SelectDevice, whose SaveDevice would otherwise write the rows into the
    // device that was just removed.
    m_pDevice = nullptr;
    SelectDevice(nullptr);
}

void CPropertiesHandheldDlg::RedetectDevices()
{
    CHHDeviceMap* pEngine = GetEngine(false);
    // A missing engine is answered with the same message as a busy device, and nothing is changed.
    if (!pEngine || pEngine->IsAnyDeviceBusy()) {
        ShowMessageBox(Translate(u"One or more devices are busy and cannot be reset at this time."),
                       Translate(u"Information"));
        return;
    }
    const CWString strQuestion = Translate(u"This will discard all device settings and redetect devices.\r\n\r\n") +
                                 Translate(u"After the reset this dialog will close.\r\n\r\nContinue with redetect?");
    if (AskMessageBox(strQuestion, Translate(u"Confirm Redetect Devices"), MB_YESNO, IDNO) != IDYES)
        return;
    pEngine->ForgetAllDevices();
    // The managers are forgotten, so the pointer is dropped at once; a later SaveDevice then does
    // nothing.
    m_pDevice = nullptr;
    PostHVCommandArgs(kHVCNotifyDevicesChanged);
    // Posted, so that this handler ends before the dialog closes. IDCANCEL closes it without the
    // way through OK.
    if (HWND hParent = ::GetParent(GetHwnd()))
        ::PostMessageW(hParent, WM_COMMAND, IDCANCEL, 0);
    PostHVCommandArgs(kHVCReenumPortableDevices, 1);
}

void CPropertiesHandheldDlg::OnRowChanged(const CWString& strPath)
{
    if (strPath.CompareNoCase(Translate(kDeleteNotInSync).View()) == 0) {
        // The warning appears when the option is switched on, not when it is switched off.
        if (GetRows().GetRowValueNumber(strPath) != 0)
            ShowMessageBox(Translate(u"Caution -- ALL files that are not in the current sync list will be deleted "
                                     u"from the handheld.\r\n\r\n"),
                           Translate(u"Caution"), u"Handheld Delete Tracks Not In Sync Warning");
    } else if (strPath.CompareNoCase(RowPath({kConversion, kImage, kMode}).View()) == 0) {
        AskImageSize();
    } else if (m_pDevice && strPath.CompareNoCase(RowPath({kFilesAndPaths, kUseWMDM}).View()) == 0) {
        const CWString strQuestion =
            Translate(u"WMDM allows transfer of protected Windows Media content for PlaysForSure devices.\r\n\r\n") +
            Translate(u"Changing this option will require devices to be reanalyzed.\r\n\r\n") +
            Translate(u"Are you sure you want to change this setting?");
        if (AskMessageBox(strQuestion, Translate(u"Confirm Action"), MB_YESNO, IDNO) != IDYES) {
            // The description still has the old value, since rows are stored only by SaveDevice;
            // it is used to put the row back.
            GetRows().SetRowValueNumber(strPath, GetDescriptionInt(u"UseWMDM"), 1);
            return;
        }
        // The order matters here: the key is copied while the device is there, the edits are
        // stored, the pointer is dropped, and only then is the device removed by its key.
        const CWString strKey = m_pDevice->GetDeviceUID();
        SaveDevice();
        m_pDevice = nullptr;
        if (CHHDeviceMap* pEngine = GetEngine(false))
            pEngine->RemoveDevice(strKey, false, true, CWString());
        PostHVCommandArgs(kHVCReenumPortableDevices, 0);
        if (HWND hParent = ::GetParent(GetHwnd()))
            ::PostMessageW(hParent, WM_COMMAND, IDCANCEL, 0);
    }
}

void CPropertiesHandheldDlg::AskImageSize()
{
    const CWString strPath = RowPath({kConversion, kImage, kMode});
    // Other modes have a fixed size and raise no question, but the label below is updated for them
    // as well.
    if (GetRows().GetRowValueNumber(strPath) == kCustomImageMode && m_pDevice) {
        CWString strText;
        if (AskForText(strText, Translate(u"Custom image size:"), Translate(u"Image Size"),
                       FormatSizePair(m_pDevice->GetImageConversionCustomSize(), u"x")) == IDOK) {
            // The typed text is held to the limits for device images, with 640 by 480 as the
            // values to fall back on.
            std::pair<int, int> size;
            (void)ParseSizePair(size, strText, u"x", kHandheldImageSizeMin, kHandheldImageSizeMax, 640, 480);
            // This goes to the device at once and does not wait for SaveDevice.
            m_pDevice->SetImageConversionCustomSize(size.first, size.second);
        }
    }
    // Needed after each outcome: it shows a new size and also takes away the size label when the
    // custom mode was left.
    UpdateImageModeLabel();
}

// Changes the member and the row's text only; the device gets the location in SaveConversionRows.
// The choice other than Custom empties it, which stands for "With original".
void CPropertiesHandheldDlg::ChooseCacheLocation(bool bCustom)
{
    m_strStackLocation = bCustom ? BrowseForFolder(GetHwnd(), Translate(u"Select Base Path"), m_strStackLocation, 1)
                                 : CWString();
    GetRows().SetRowValueText(RowPath({kConversion, kCache, kCacheLocation}), StackLocationText(m_strStackLocation), 1);
}

void CPropertiesHandheldDlg::ConfigureEncoder()
{
    if (!m_pDevice)
        return;
    ShowMessageBox(Translate(u"The current encoder is not configurable."), Translate(u"Information"));
}

// The name is the only link to a running build. Starting, stopping and the running check all take
// it from here, so they find the same task.
CWString CPropertiesHandheldDlg::GetCacheBuildTaskName() const
{
    return CWString(kHHCacheBuildTaskPrefix) + (m_pDevice ? m_pDevice->GetDisplayableName(true) : CWString());
}

bool CPropertiesHandheldDlg::IsCacheBuildRunning() const
{
    CHVToolsCore* pTools = GetToolsCore();
    return m_pDevice && pTools && pTools->FindWorkerThread(GetCacheBuildTaskName()) != nullptr;
}

void CPropertiesHandheldDlg::StopCacheBuild()
{
    CHVToolsCore* pTools = GetToolsCore();
    // The condition covers both pointers: without a device or a tools core no thread is looked up.
    if (CThread* pBuilder = m_pDevice && pTools ? pTools->FindWorkerThread(GetCacheBuildTaskName()) : nullptr)
        pBuilder->SetStopFlag();
}

void CPropertiesHandheldDlg::StartCacheBuild()
{
    // Asked again at the click, as the row may have been built before a build began.
    if (IsCacheBuildRunning()) {
        ShowMessageBox(Translate(u"The cache stack for this handheld is already being built in the background."),
                       Translate(u"Information"));
        return;
    }
    CHVToolsCore* pTools = GetToolsCore();
    if (!pTools)
        return;
    // The shown choices go first: the build reads them from the device, and the rows are
    // built again from it.
    SaveDevice();
    (void)pTools->AddWorkerThread(new CHHCacheStackBuilder(GetEngine(false), m_pDevice->GetDeviceUID()),
                                  GetCacheBuildTaskName());
    // Builds the rows again, so that the command to stop can take the place of the one to build.
    RefreshDeviceRows();
}

void InstallHandheldOptionsPage()
{
    // The page is made when the options dialog asks for it, with the helper's handheld text as
    // device key. release hands the window from the pointer of the derived type to the one
    // returned, which then owns it.
    RegisterOptionsPage(kHandheldOptionsCreateId, [](const COptionsDlgHelper& helper) {
        return VXWndPtr<CPropertiesPageWnd>(MakeVXWnd<CPropertiesHandheldDlg>(helper.m_strHandheldText).release());
    });
}
