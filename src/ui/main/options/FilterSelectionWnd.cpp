/*
 * Shows a zone's stored filter choice for a list of file types in three combo boxes, writes each
 * change back, and hands the chosen elements to decoding. OnCreateChildren builds the device lists
 * and combos, Load then fills them from the first type, and a later change runs through OnChanged
 * to Save. The device lists tie the steps together: a combo holds only text values, which
 * FindFilter turns back into monikers by searching the list that filled the combo. Load must
 * therefore come after creation, and a rebuilt list must be put into its combo again. Decoding
 * does not use the window: GetZonePreferredElements reads the stored settings itself.
 */
#include "ui/main/options/FilterSelectionWnd.h"

#include <algorithm>
#include <chrono>

#include "app/core/HVCore.h"
#include "platform/media/MediaDevices.h"
#include "platform/window/Window.h"
#include "playback/directshow/DeviceList.h"
#include "playback/directshow/DShowZoneFilters.h"
#include "playback/directshow/FilterOperations.h"
#include "playback/zones/PlayerCore.h"
#include "playback/zones/ZoneServices.h"
#include "system/associations/FileTypeSettings.h"
#include "system/files/FileName.h"
#include "system/log/LogScope.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/LayoutRect.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/options/VMRSettingsDlg.h"
#include "ui/main/uicore/UICoreWindows.h"

namespace {

constexpr int kFilterRowHeight = 22;
constexpr int kFilterRowGap = 4;
constexpr int kFilterLabelWidth = 100;
// A menu item's id is this base plus its index in m_aConfigurable, so id 1002 means the third
// filter.
constexpr int kFilterMenuBase = 1000;
// The same value has two meanings: "Automatic" in the source combo and the bitrate monitor in the
// combo of other filters. Neither has a moniker, so FindFilter answers null for both and each
// caller must know which combo the value came from.
constexpr char16_t kFilterNoValue[] = u"0";
// These two are compared with a type's "Playback Type" setting in GetZonePreferredElements; any
// other method leaves the stored filter choice out of decoding.
constexpr int kFilterAudioMethod = 2;
constexpr int kFilterVideoMethod = 3;

// Both pointers are borrowed: the setters just store them and nothing here deletes them, so the
// objects must outlive their use or be reset to null first.
IFilterPropertyPages* g_pFilterPages = nullptr;
IMediaDeviceSource* g_pFilterDevices = nullptr;

VXComboBox* ComboOf(const VXWndRef& ref)
{
    // Gives null when the window behind the reference is not a combo box, which is why callers
    // test the result before using it.
    return dynamic_cast<VXComboBox*>(ref.GetRegisteredWnd());
}

// A record's combo value: its moniker's display name, "0" for a record without one.
CWString FilterValue(const CDeviceRecord& record)
{
    const CWString strName = GetMonikerDisplayName(record.spMoniker);
    return strName.IsEmpty() ? CWString(kFilterNoValue) : strName;
}

// Appends to both arrays in step, so that index i names the same record in each. Existing entries
// stay, which lets a caller put "Automatic" in front and obliges it to empty the arrays before
// reusing them.
void FilterNamesAndValues(const CDeviceList& list, CWStringArray& aNames, CWStringArray& aValues)
{
    for (int i = 0; i < list.GetCount(); ++i) {
        aNames.Add(list.GetRecord(i).strName);
        aValues.Add(FilterValue(list.GetRecord(i)));
    }
}

std::unique_ptr<CDeviceList> MakeSourceList()
{
    if (!g_pFilterDevices) {
        auto spList = std::make_unique<CSourceFilterList>();
        (void)spList->Init(CWString());
        return spList;
    }
    // A set device source is asked for one category through the plain list class; without one,
    // CSourceFilterList finds the elements itself. The source has to be set before Init, which
    // does the listing.
    auto spList = std::make_unique<CDeviceList>();
    spList->SetDeviceSource(g_pFilterDevices);
    (void)spList->Init(kFilterSelectionSourceCategory);
    return spList;
}

void PlaceFilterRow(const VXWndRef& refLabel, const VXWndRef& refCombo, const VXWndRef& refButton, const VXRect& rc,
                    int& y)
{
    // Works from the right edge inwards, and neither edge may move left of the label column. With
    // rc from 0 to 480 the button starts at 480 - 85 = 395 and the combo ends at 395 - 16 = 379.
    // With a width of 150 both limits become 100, so the combo shrinks to nothing instead of
    // getting a negative width.
    const int nButtonLeft = std::max(rc.left + kFilterLabelWidth,
                                     rc.right - CFileTypeSettingsDirectShowDetailsWnd::kButtonWidth);
    const int nComboRight = std::max(rc.left + kFilterLabelWidth,
                                     nButtonLeft - CFileTypeSettingsDirectShowDetailsWnd::kButtonGap);
    refLabel.SetRect(VXRect(rc.left, y + 3, rc.left + kFilterLabelWidth, y + kFilterRowHeight));
    refCombo.SetRect(VXRect(rc.left + kFilterLabelWidth, y, nComboRight, y + kFilterRowHeight));
    refButton.SetRect(VXRect(nButtonLeft, y, rc.right, y + kFilterRowHeight));
    // y is passed by reference and moves on by 26, so consecutive calls stack the rows and a row
    // that is not placed leaves no gap.
    y += kFilterRowHeight + kFilterRowGap;
}

void EnableChild(const VXWndRef& ref, bool bEnable)
{
    if (const HWND hWnd = ref.GetHwnd())
        ::EnableWindow(hWnd, bEnable);
}

} // namespace

void SetFilterPropertyPages(IFilterPropertyPages* pPages)
{
    g_pFilterPages = pPages;
}

void SetFilterSelectionDevices(IMediaDeviceSource* pDevices)
{
    // An open window keeps the lists it has already built. The source list is built once per
    // window, while the list of other filters picks up a new device source at the next Load.
    g_pFilterDevices = pDevices;
}

int GetComboValueInt(const VXComboBox& combo)
{
    // Text that is not a number also gives 0, so a caller for whom 0 is a real choice has to check
    // the selection first, as LayoutChildren does.
    const std::optional<int64_t> nValue = ParseSettingNumber(combo.GetSelectedValue());
    return nValue ? static_cast<int>(*nValue) : 0;
}

bool SelectComboValue(VXComboBox& combo, int n)
{
    // The match is on text, so the values must have been written with the same plain "%d" format,
    // as the renderer items are. On a miss the selection is cleared, so the item chosen before
    // does not stay on show.
    if (combo.SelectValue(CWString::FormatNew(u"%d", n)))
        return true;
    (void)combo.SelectIndex(-1);
    return false;
}

// ---- CFileTypeSettingsDirectShowDetailsWnd

CFileTypeSettingsDirectShowDetailsWnd::CFileTypeSettingsDirectShowDetailsWnd() = default;

CFileTypeSettingsDirectShowDetailsWnd::~CFileTypeSettingsDirectShowDetailsWnd()
{
    // The window is destroyed here, while this class's members and overrides still exist; once a
    // base destructor runs, virtual calls no longer reach them.
    if (IsWindow())
        Destroy();
}

bool CFileTypeSettingsDirectShowDetailsWnd::Create(const VXWndRef& refParent)
{
    return VXWnd::CreateChildWindow(this, CWString(), u"Vantrel Control Class", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN,
                                    VXRect(), refParent);
}

VXComboBox* CFileTypeSettingsDirectShowDetailsWnd::GetSourceCombo() const
{
    return ComboOf(m_refSource);
}

VXComboBox* CFileTypeSettingsDirectShowDetailsWnd::GetOtherCombo() const
{
    return ComboOf(m_refOther);
}

VXComboBox* CFileTypeSettingsDirectShowDetailsWnd::GetRendererCombo() const
{
    return ComboOf(m_refRenderer);
}

int CFileTypeSettingsDirectShowDetailsWnd::CurrentZone()
{
    const CHVPlayerCore* pCore = GetPlayerCore();
    // Zones count from 0, and without a player core the first zone is used. The log in Save adds 1
    // for display.
    return pCore ? pCore->GetCurrentZone() : 0;
}

bool CFileTypeSettingsDirectShowDetailsWnd::IsAudioOnly(const CWStringArray& aFileTypes)
{
    for (const CWString& strType : aFileTypes) {
        if (!IsAudioFileType(strType))
            return false;
    }
    return true;
}

void CFileTypeSettingsDirectShowDetailsWnd::OnCreateChildren()
{
    // Four rows, the heading and three combos, with three gaps between them: 22 * 4 + 4 * 3 = 100
    // pixels.
    idealSize = VXSize(0, kFilterRowHeight * 4 + kFilterRowGap * 3);
    m_refHeading = AddHeading(Translate(u"DirectShow filter selection (zone-specific):"), false);

    m_spSourceList = MakeSourceList();
    CWStringArray aNames;
    CWStringArray aValues;
    aNames.Add(Translate(u"Automatic"));
    aValues.Add(kFilterNoValue);
    FilterNamesAndValues(*m_spSourceList, aNames, aValues);
    m_refSource = AddComboBox(true);
    if (VXComboBox* pSource = GetSourceCombo())
        pSource->SetSelectionText(Translate(u"Automatic"), &aNames, &aValues);
    m_refSourceButton = AddButton(Translate(u"Configure..."));
    m_refSourceLabel = AddLabel(Translate(u"Source Filter:"));

    // Load has not run yet, so this list is built with m_bAudioOnly at its initial true. Load
    // builds it again once the file types are known.
    FillOtherList();
    m_refOther = AddMultiSelectComboBox();
    aNames.RemoveAll();
    aValues.RemoveAll();
    FilterNamesAndValues(*m_spOtherList, aNames, aValues);
    if (VXComboBox* pOther = GetOtherCombo())
        pOther->SetSelectionText(CWString(), &aNames, &aValues);
    m_refOtherButton = AddButton(Translate(u"Configure..."));
    m_refOtherLabel = AddLabel(Translate(u"Other Filters:"));

    aNames.RemoveAll();
    aValues.RemoveAll();
    aNames.Add(Translate(u"Automatic"));
    // "Automatic" has its own number here instead of "0", because 0 is a renderer that can be
    // chosen and that Save stores.
    aValues.Add(CWString::FormatNew(u"%d", kVideoRendererAutomatic));
    for (const int nRenderer : GetAvailableVideoRenderers()) {
        aNames.Add(GetVideoRendererName(nRenderer));
        aValues.Add(CWString::FormatNew(u"%d", nRenderer));
    }
    m_refRenderer = AddComboBox(true);
    if (VXComboBox* pRenderer = GetRendererCombo())
        pRenderer->SetSelectionText(Translate(u"Automatic"), &aNames, &aValues);
    m_refRendererLabel = AddLabel(Translate(u"Renderer:"));
    m_refRendererButton = AddButton(Translate(u"Configure..."));

    // The handler captures ref by value: the loop variable refers to an element of a temporary
    // list that is gone after the loop, long before a handler runs.
    for (const VXWndRef& ref : {m_refSource, m_refOther, m_refRenderer})
        AddComboHandler(ref, [this, ref] { OnChanged(ref); });
    AddCommandHandler(m_refSourceButton, [this] {
        VXComboBox* pSource = GetSourceCombo();
        if (const CMediaMonikerPtr* pFilter = pSource ? FindFilter(*m_spSourceList, pSource->GetSelectedValue())
                                                      : nullptr)
            (void)DisplayFilterPropertyPages(*pFilter, GetHwnd(), false, pSource->GetSelectionText());
    });
    AddCommandHandler(m_refOtherButton, [this] { OnConfigureOther(); });
    AddCommandHandler(m_refRendererButton, [this] { OnConfigureRenderer(); });
}

// Builds the new list completely before it replaces the old one. The audio flag and device source
// are set before Init, and the bitrate monitor is added before Sort so that it takes its place
// among the other names. Pointers that FindFilter returned from the old list are dangling
// afterwards.
void CFileTypeSettingsDirectShowDetailsWnd::FillOtherList()
{
    auto spList = std::make_unique<CAVTransformFiltersList>();
    spList->m_bAudioOnly = m_bAudioOnly;
    if (g_pFilterDevices)
        spList->SetDeviceSource(g_pFilterDevices);
    (void)spList->Init(CWString());
    (void)spList->AddNamedRecord(Translate(kBitrateMonitorName));
    (void)spList->Sort();
    m_spOtherList = std::move(spList);
}

const CMediaMonikerPtr* CFileTypeSettingsDirectShowDetailsWnd::FindFilter(const CDeviceList& list,
                                                                          const CWString& strValue)
{
    if (strValue.IsEmpty() || strValue == kFilterNoValue)
        return nullptr;
    // Compares display names one by one and takes the first match. The result points into the
    // list's own record, so it lasts no longer than the list; copy the moniker to keep it.
    for (int i = 0; i < list.GetCount(); ++i) {
        const CDeviceRecord& record = list.GetRecord(i);
        if (record.spMoniker && FilterValue(record) == strValue)
            return &record.spMoniker;
    }
    return nullptr;
}

void CFileTypeSettingsDirectShowDetailsWnd::Load(const CWStringArray& aFileTypes)
{
    // A missing list of other filters means that OnCreateChildren has not run, so there are no
    // combos to fill.
    if (aFileTypes.GetCount() == 0 || !m_spOtherList)
        return;
    // Filling the combos must not count as a change by the user: OnChanged returns while this is
    // set, otherwise a half-filled window could be saved over the stored choice.
    m_bLoading = true;
    m_aFileTypes = aFileTypes;
    CZoneFilterSettings stored(aFileTypes[0], CurrentZone());
    (void)stored.Load();

    VXComboBox* pSource = GetSourceCombo();
    if (pSource && stored.m_spSourceFilter) {
        const CWString strName = m_spSourceList->GetNameOfMoniker(stored.m_spSourceFilter);
        pSource->SetSelectionText(strName);
        // With bTest set the pages are only asked for, not shown. The answer is kept in a member
        // because LayoutChildren, which enables the button, runs often and should not probe the
        // element each time.
        m_bSourceHasPages = DisplayFilterPropertyPages(stored.m_spSourceFilter, GetHwnd(), true, strName) == 1;
    } else if (pSource) {
        pSource->SetSelectionText(Translate(u"Automatic"));
        m_bSourceHasPages = false;
    }

    // The flag has to be set before FillOtherList, which reads it to decide which filters to list.
    // The combo below then gets the new names and values together with the selection.
    m_bAudioOnly = IsAudioOnly(aFileTypes);
    FillOtherList();
    CWStringArray aNames;
    CWStringArray aValues;
    FilterNamesAndValues(*m_spOtherList, aNames, aValues);
    CWStringArray aChosen;
    for (const CMediaMonikerPtr& spFilter : stored.m_aTransformFilters) {
        // Stored monikers are turned into names through the new list, and one that the list lacks
        // is skipped. The names joined with ";" are the selection text of the multi-select combo.
        const int nIndex = m_spOtherList->IndexOfMoniker(spFilter);
        if (nIndex >= 0)
            aChosen.Add(m_spOtherList->GetName(nIndex));
    }
    if (stored.m_nBitrateMonitor)
        aChosen.Add(Translate(kBitrateMonitorName));
    if (VXComboBox* pOther = GetOtherCombo())
        pOther->SetSelectionText(aChosen.Join(u";"), &aNames, &aValues);
    // Reads the selected values back from the combo, so it has to follow the new selection text.
    FindConfigurableFilters();

    if (VXComboBox* pRenderer = GetRendererCombo())
        (void)SelectComboValue(*pRenderer, stored.m_nVideoRenderer);
    // The layout pass also shows or hides the renderer row and enables the buttons, so it is
    // needed even when the size is unchanged.
    if (GetHwnd())
        RecalcLayout(true);
    m_bLoading = false;
}

void CFileTypeSettingsDirectShowDetailsWnd::Save()
{
    if (m_aFileTypes.GetCount() == 0 || !m_spOtherList)
        return;
    CLogScope scope(eLogPlayback, u"CFileTypeSettingsDirectShowDetailsWnd::Save");
    const auto tStart = std::chrono::steady_clock::now();
    const VXComboBox* pSource = GetSourceCombo();
    const CWString strSource = pSource ? pSource->GetSelectedValue() : CWString();
    CWStringArray aOther;
    if (const VXComboBox* pOther = GetOtherCombo())
        pOther->GetSelectedValues(aOther);
    const int nZone = CurrentZone();
    scope.Log(u"Saving filter selection for zone %d", nZone + 1);

    // Starts from a new object without loading the stored one, so a filter the user has deselected
    // is not carried over.
    CZoneFilterSettings choice(m_aFileTypes[0], nZone);
    if (const CMediaMonikerPtr* pFilter = FindFilter(*m_spSourceList, strSource)) {
        scope.Log(u"Source filter selected");
        choice.m_spSourceFilter = *pFilter;
    }
    bool bBitrateMonitor = false;
    for (const CWString& strValue : aOther) {
        // Tested before FindFilter, which would answer null for "0" and so lose the bitrate
        // monitor.
        if (strValue == kFilterNoValue) {
            bBitrateMonitor = true;
        } else if (const CMediaMonikerPtr* pFilter = FindFilter(*m_spOtherList, strValue)) {
            const CWString strName = m_spOtherList->GetNameOfMoniker(*pFilter);
            scope.Log(u"Transform filter %s selected", strName);
            (void)choice.AddTransformFilter(*pFilter, strName);
        }
    }
    // For audio types the renderer row is hidden, so its combo is not read and m_nVideoRenderer
    // keeps the value the new object gave it.
    if (m_bAudioOnly) {
        choice.m_nAudioRenderer = 1;
    } else {
        const VXComboBox* pRenderer = GetRendererCombo();
        const int nRenderer = pRenderer ? GetComboValueInt(*pRenderer) : kVideoRendererAutomatic;
        scope.Log(u"Video Renderer selected %d", nRenderer);
        // "Automatic" is not written into the object: the member keeps its initial value unless a
        // specific renderer below kVideoRendererAutomatic was chosen.
        if (nRenderer >= 0 && nRenderer < kVideoRendererAutomatic)
            choice.m_nVideoRenderer = nRenderer;
        choice.m_nAudioRenderer = 0;
    }
    choice.m_nBitrateMonitor = bBitrateMonitor ? 1 : 0;
    (void)choice.Save();
    // The first type was stored above, so the loop starts at 1. Changing just the type name stores
    // the same choice again: for types A, B and C the saves go to A, then B, then C.
    for (int i = 1; i < m_aFileTypes.GetCount(); ++i) {
        choice.m_strFileType = m_aFileTypes[i];
        (void)choice.Save();
    }
    const auto nMs = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - tStart);
    scope.Log(u"Finish (%d ms)", static_cast<int>(nMs.count()));
}

void CFileTypeSettingsDirectShowDetailsWnd::FindConfigurableFilters()
{
    m_aConfigurable.clear();
    CWStringArray aOther;
    if (const VXComboBox* pOther = GetOtherCombo())
        pOther->GetSelectedValues(aOther);
    // The bitrate monitor's "0" finds no moniker and drops out here. The others are each probed
    // with bTest set, so an element marked bad does not reach the menu either.
    for (const CWString& strValue : aOther) {
        const CMediaMonikerPtr* pFilter = FindFilter(*m_spOtherList, strValue);
        if (pFilter &&
            DisplayFilterPropertyPages(*pFilter, GetHwnd(), true, m_spOtherList->GetNameOfMoniker(*pFilter)) == 1)
            m_aConfigurable.push_back(*pFilter);
    }
}

void CFileTypeSettingsDirectShowDetailsWnd::OnChanged(const VXWndRef& refCombo)
{
    if (m_bLoading)
        return;
    // The choice is stored before the element's pages are probed, so it is already kept if the
    // probe brings the program down.
    Save();
    // A renderer change needs no probe: LayoutChildren works out that button's state from the
    // combo itself.
    if (refCombo == m_refSource) {
        VXComboBox* pSource = GetSourceCombo();
        const CMediaMonikerPtr* pFilter = pSource ? FindFilter(*m_spSourceList, pSource->GetSelectedValue()) : nullptr;
        m_bSourceHasPages = pFilter &&
                            DisplayFilterPropertyPages(*pFilter, GetHwnd(), true, pSource->GetSelectionText()) == 1;
    } else if (refCombo == m_refOther) {
        FindConfigurableFilters();
    }
    if (GetHwnd())
        RecalcLayout(true);
}

void CFileTypeSettingsDirectShowDetailsWnd::OnConfigureOther()
{
    if (m_aConfigurable.empty())
        return;
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    for (size_t i = 0; i < m_aConfigurable.size(); ++i)
        pRoot->AddItem(kFilterMenuBase + static_cast<int>(i), m_spOtherList->GetNameOfMoniker(m_aConfigurable[i]));
    RECT rcButton{};
    if (const HWND hButton = m_refOtherButton.GetHwnd())
        ::GetWindowRect(hButton, &rcButton);
    VXMenuResult result;
    menu.Track(result, VXRect(rcButton.left, rcButton.top, rcButton.right, rcButton.bottom));
    // The subtraction can go below zero when no item was chosen, and the cast then gives a huge
    // number. The test on m_nId and the test against the size together keep the index inside the
    // vector.
    const size_t nChosen = static_cast<size_t>(result.m_nId - kFilterMenuBase);
    if (result.m_nId < kFilterMenuBase || nChosen >= m_aConfigurable.size())
        return;
    // A copy, not a reference: it holds the moniker while the pages are open, even if
    // FindConfigurableFilters clears the vector meanwhile.
    const CMediaMonikerPtr spFilter = m_aConfigurable[nChosen];
    (void)DisplayFilterPropertyPages(spFilter, GetHwnd(), false, m_spOtherList->GetNameOfMoniker(spFilter));
}

void CFileTypeSettingsDirectShowDetailsWnd::OnConfigureRenderer()
{
    CVMRSettingsDlg dialog(m_aFileTypes, CurrentZone());
    (void)dialog.DoModal(VXWndRef::FromWnd(this));
}

int CFileTypeSettingsDirectShowDetailsWnd::DisplayFilterPropertyPages(const CMediaMonikerPtr& spFilter, HWND hOwner,
                                                                      bool bTest, const CWString& strCaption)
{
    CLogScope scope(eLogPlayback, u"CFileTypeSettingsDirectShowDetailsWnd::DisplayFilterPropertyPages");
    if (!spFilter || !g_pFilterPages)
        return 0;
    CSettingsKey key;
    // Without the key no mark could be left, so the pages are not touched at all.
    if (!OpenSettingsKey(kBadFilterPagesKey, key, kSettingsCreate))
        return 0;
    const CWString strId = GetMonikerDisplayName(spFilter);
    // Any text under the element's id counts as a mark, and the answer is 0 without calling the
    // element. This is why the id itself is written when the caption is empty: an empty string
    // would read as no mark.
    if (key.ReadString(strId).IsNotEmpty())
        return 0;
    // Marked before the pages are touched: a crash while they show leaves the mark behind.
    key.WriteString(strId, strCaption.IsEmpty() ? strId : strCaption);
    int nResult = 0;
    try {
        scope.Log(u"Showing Properties of %s", strCaption);
        if (g_pFilterPages->ShowPages(spFilter, hOwner, bTest, strCaption))
            nResult = 1;
        // Reached whenever ShowPages returns, also with false, so an element that merely has no
        // pages is not marked bad. An exception jumps over this line and the mark stays.
        key.DeleteValue(strId);
    } catch (...) {
        scope.Log(u"Unknown exception caught with filter %s", strCaption);
    }
    return nResult;
}

void CFileTypeSettingsDirectShowDetailsWnd::LayoutChildren(VXLayoutRect& area)
{
    VXContainerWnd::LayoutChildren(area);
    const VXRect rc = area.GetArea(1);
    int y = rc.top;
    m_refHeading.SetRect(VXRect(rc.left, y, rc.right, y + kFilterRowHeight));
    y += kFilterRowHeight + kFilterRowGap;
    PlaceFilterRow(m_refSourceLabel, m_refSource, m_refSourceButton, rc, y);
    PlaceFilterRow(m_refOtherLabel, m_refOther, m_refOtherButton, rc, y);
    // Hiding the three windows goes with skipping their PlaceFilterRow call below; when they are
    // shown again, that call gives them their place.
    for (const VXWndRef& ref : {m_refRendererLabel, m_refRenderer, m_refRendererButton})
        ref.Show(m_bAudioOnly ? SW_HIDE : SW_SHOW);
    if (!m_bAudioOnly)
        PlaceFilterRow(m_refRendererLabel, m_refRenderer, m_refRendererButton, rc, y);
    EnableChild(m_refSourceButton, m_bSourceHasPages);
    EnableChild(m_refOtherButton, !m_aConfigurable.empty());
    const VXComboBox* pRenderer = GetRendererCombo();
    // No selection becomes -1, because GetComboValueInt would return 0 for it and 0 enables the
    // button below.
    const int nRenderer = pRenderer && pRenderer->GetSelectedIndex() >= 0 ? GetComboValueInt(*pRenderer) : -1;
    EnableChild(m_refRendererButton, nRenderer == 0 || nRenderer == 2);
}

// ---- CChooseFiltersDlg

CChooseFiltersDlg::CChooseFiltersDlg(const CWStringArray& aFileTypes) : m_aFileTypes(aFileTypes)
{
}

CChooseFiltersDlg::~CChooseFiltersDlg() = default;

CWString CChooseFiltersDlg::GetTitle()
{
    return Translate(u"Choose Filters");
}

void CChooseFiltersDlg::InitDialog()
{
    auto spFilters = MakeVXWnd<CFileTypeSettingsDirectShowDetailsWnd>();
    // Create comes before Load, which needs the child controls. The window is kept only if it was
    // created, so the other methods test m_spFilters before using it.
    if (spFilters->Create(VXWndRef::FromWnd(this))) {
        spFilters->Load(m_aFileTypes);
        m_spFilters = std::move(spFilters);
    }
    VXFrameDlg::InitDialog();
}

void CChooseFiltersDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    if (m_spFilters && m_spFilters->GetHwnd())
        VXWndRef::FromWnd(m_spFilters.get()).SetRect(area.GetArea(1));
}

void CChooseFiltersDlg::OnOK()
{
    // Changes have already been saved as they were made. Saving again on OK matters when nothing
    // was changed: the choice shown, which came from the first type, is then stored under the
    // other types as well.
    if (m_spFilters && m_spFilters->GetHwnd())
        m_spFilters->Save();
    VXFrameDlg::OnOK();
}

void CChooseFiltersDlg::OnDestroy()
{
    // The filter window is destroyed before the base class takes down the dialog that is its
    // parent.
    if (m_spFilters && m_spFilters->GetHwnd())
        m_spFilters->Destroy();
    VXFrameDlg::OnDestroy();
}

void RunChooseFilters(const CWStringArray& aFileTypes, const VXWndRef& refOwner)
{
    CChooseFiltersDlg dialog(aFileTypes);
    (void)dialog.DoModal(refOwner, VXSize(480, CChooseFiltersDlg::kIdealHeight));
}

// The source element first, then the other elements, in the order chosen.
std::optional<CWString> GetZonePreferredElements(const CFileName& fileName, const CWString& strFileType, int nZone)
{
    // The playback method comes from the settings found for the file's packed name, whereas the
    // filter choice below is looked up by strFileType and zone. A file without settings counts as
    // method 0 and gives no value.
    const std::unique_ptr<CFileTypeSettings> spType = GetFileTypeSettingsArray()->GetSettingsForFile(
        fileName.GetPackedName());
    const int nMethod = spType ? spType->GetInt(u"Playback Type") : 0;
    if (nMethod != kFilterAudioMethod && nMethod != kFilterVideoMethod)
        return std::nullopt;
    CZoneFilterSettings choice(strFileType, nZone);
    (void)choice.Load();
    CWStringArray aFactories;
    if (choice.m_spSourceFilter)
        aFactories.Add(choice.m_spSourceFilter->GetFactory());
    for (const CMediaMonikerPtr& spFilter : choice.m_aTransformFilters)
        aFactories.Add(spFilter->GetFactory());
    // With source A and further filters B and C the result is "A;B;C". When nothing was chosen it
    // is an empty string, which is still a value and differs from the nullopt above. The bitrate
    // monitor is a separate flag in the settings and does not appear here.
    return aFactories.Join(u";");
}

void InstallFilterSelection()
{
    // The main window is looked up each time the command runs, so this can be installed before
    // that window exists.
    SetFilterSelectionRunner([](const CWStringArray& aFileTypes) {
        RunChooseFilters(aFileTypes, VXWndRef::FromHwnd(GetMainUIWindowHost().GetMainUIWindow()));
    });
    SetPreferredElementsSource(GetZonePreferredElements);
}
