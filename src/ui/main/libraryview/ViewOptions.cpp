/*
 * Runs the modal dialog that changes how a view shows its files. CViewOptionsModel holds a working
 * copy of the view's settings and turns it into property rows and back; CViewOptionsDlg shows
 * those rows beside list editors and drop boxes that open menus. A change usually takes one path:
 * a notice or menu choice arrives, Refresh reads the rows into the copy, applies the copy to the
 * view at once and refills the controls. OK applies the copy once more for good, while Cancel
 * restores the snapshot. The settings must be captured and the rows filled before the window
 * opens, because its width is counted from the rows.
 */
#include "ui/main/libraryview/ViewOptions.h"

#include <algorithm>
#include <chrono>
#include <cwctype>
#include <filesystem>
#include <functional>
#include <optional>
#include <thread>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/Router.h"
#include "core/NumberText.h"
#include "core/PropertyObject.h"
#include "library/expressions/FileColumn.h"
#include "library/organise/BrowserCategory.h"
#include "library/organise/BrowserScheme.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/search/SortInfo.h"
#include "platform/com/Bstr.h"
#include "platform/controls/ComboBox.h"
#include "platform/controls/ListBox.h"
#include "platform/controls/Static.h"
#include "platform/dialogs/CommonDialogs.h"
#include "platform/dialogs/Dialog.h"
#include "platform/window/Input.h"
#include "platform/window/Window.h"
#include "system/commands/HVCommand.h"
#include "system/files/TextFile.h"
#include "system/log/LogScope.h"
#include "system/tools/Translation.h"
#include "system/window/MessagePump.h"
#include "ui/framework/controls/ComboBox.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/kit/UniversalEdit.h"
#include "ui/framework/KitMessages.h"
#include "ui/framework/lists/ListEditor.h"
#include "ui/framework/lists/PropertyList.h"
#include "ui/main/editors/ExpressionEdit.h"
#include "ui/main/editors/SavedViewPreview.h"
#include "ui/main/editors/SavedViewSettings.h"
#include "ui/main/editors/SmartlistEditorDlg.h"
#include "ui/main/editors/SmartlistRuleRows.h"
#include "ui/main/editors/ViewTemplatesDlg.h"
#include "ui/main/libraryview/SaveViewDlg.h"
#include "ui/main/libraryview/ViewModes.h"
#include "ui/main/panes/PaneMenuSection.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/views/ViewTab.h"
#include "ui/main/viewsettings/ListEditors.h"
#include "ui/main/viewsettings/ViewPresets.h"

namespace {

constexpr int kOptionsTitleCommand = 26009;
// Open category panes save, or offer to save, their pending scheme changes.
constexpr int kSavePendingSchemeChanges = 34079;
constexpr int kOptionsRowHeight = 24;
// The ids of the drop boxes are also the keys that BuildDropMenu and RunDropChoice switch on. The
// text labels use the negative ids -1 to -7, which cannot meet these.
constexpr int kOptionsLocationId = CViewOptionsDlg::c_nLocationId;
constexpr int kOptionsViewAsId = CViewOptionsDlg::c_nViewAsId;
constexpr int kOptionsRowsId = 1103;
constexpr int kOptionsGroupById = CViewOptionsDlg::c_nGroupById;
constexpr int kOptionsSortId = CViewOptionsDlg::c_nSortId;
// The least height of the category list; LayoutFrame goes higher when the editor's button column
// needs more.
constexpr int kOptionsCategoriesHeight = 144;
// The scheme property behind the "Lock view" row; a scheme without it counts as not locked.
constexpr char16_t kOptionsLocked[] = u"Locked";
// Saving a view lets the view draw this long, pumping messages, before its picture is taken.
constexpr int kPreviewDrawMs = 1000;
// The pause between two rounds of pumping; without it the wait would keep a processor core busy
// the whole time.
constexpr int kPreviewPumpSleepMs = 10;

// Group names are kept untranslated here. Path translates them when a row is made or looked up, so
// code that compares a row's path has to translate them too.
constexpr const char16_t* kThumbnails = u"Thumbnails";
constexpr const char16_t* kViewDetails = u"View Details";
constexpr const char16_t* kTree = u"Tree";
constexpr const char16_t* kAdvanced = u"Advanced";
constexpr const char16_t* kSavedViews = u"Saved Views";

// The tree's image kinds by their stored values 0 to 7.
const CWStringArray& TreeImageKinds()
{
    // The position in this list is the number stored in the scheme, so an entry put in the middle
    // would change what stored numbers mean: 4 is "Video" now.
    static const CWStringArray s_aKinds = [] {
        CWStringArray aKinds;
        for (const char16_t* pszKind :
             {u"Scheme", u"Scheme Group", u"Audio", u"Image", u"Video", u"CD", u"Folder", u"TV Channels"})
            aKinds.Add(pszKind);
        return aKinds;
    }();
    return s_aKinds;
}

// "Sort Mode" values in the order of the "Position" choices.
constexpr int kTreePositions[] = {2000, 1000, 3000};

// Joins the translated texts with "|", the form in which a row takes its choices. The row's value
// is then the index of a choice, so the order of the texts matters to ReadRows.
CWString Choices(std::initializer_list<const char16_t*> aTexts)
{
    CWStringArray aTranslated;
    for (const char16_t* pszText : aTexts)
        aTranslated.Add(Translate(pszText));
    return aTranslated.Join(u"|");
}

// A place without modes gives eLibraryModeNone, so callers can compare kinds without testing for a
// missing mode.
int ModeKind(CViewSettings& settings)
{
    const std::optional<CLibraryViewMode> mode = GetCurrentMode(settings);
    return mode ? mode->Kind : eLibraryModeNone;
}

int RowChoice(const VXPropertyList& rows, const CWString& strPath)
{
    return rows.GetRowValueNumber(strPath);
}

bool RowChecked(const VXPropertyList& rows, const CWString& strPath)
{
    return rows.GetRowValueNumber(strPath) != 0;
}

CWString RowText(const VXPropertyList& rows, const CWString& strPath)
{
    CWString strValue;
    (void)rows.GetRowValueText(strPath, strValue);
    return strValue;
}

// Writes two stored values in the form that ParseViewOptionsPair takes apart, so an untouched row
// reads back unchanged while its numbers are in range: 160 and -1 show as "160 x -1".
CWString PairText(const CListSettings& list, const char16_t* pszX, const char16_t* pszY)
{
    return CWString::FormatNew(u"%s x %s", list.GetValue(pszX).GetString(), list.GetValue(pszY).GetString());
}

// The limits and defaults come from the caller, since sizes and spacings differ in both. Text that
// cannot be parsed stores the two defaults, not the values held before.
void StorePair(CListSettings& list, const CWString& strText, const char16_t* pszX, const char16_t* pszY, int nMinimum,
               int nMaximum, int nDefaultX, int nDefaultY)
{
    const auto [nX, nY] = ParseViewOptionsPair(strText, nMinimum, nMaximum, nDefaultX, nDefaultY);
    list.SetValue(pszX, IntToText(nX));
    list.SetValue(pszY, IntToText(nY));
}

} // namespace

std::pair<int, int> ParseViewOptionsPair(const CWString& strText, int nMinimum, int nMaximum, int nDefaultX,
                                         int nDefaultY)
{
    const std::u16string_view text = strText.View();
    // Only the first x splits the text: "160 x -1" falls into "160 " and " -1". A second x ends up
    // in the second part and fails there as a character that is no digit.
    const size_t nSplit = text.find_first_of(u"xX");
    if (nSplit == std::u16string_view::npos)
        return {nDefaultX, nDefaultY};
    // A part is one optionally signed whole number between spaces.
    const auto parse = [&](std::u16string_view part) -> std::optional<int> {
        while (!part.empty() && part.front() == u' ')
            part.remove_prefix(1);
        while (!part.empty() && part.back() == u' ')
            part.remove_suffix(1);
        size_t i = !part.empty() && (part[0] == u'-' || part[0] == u'+') ? 1 : 0;
        // An empty part or a lone sign is no number. The limit of 12 characters keeps the sum
        // below at 999,999,999,999 or less, so it cannot overflow.
        if (i >= part.size() || part.size() > 12)
            return std::nullopt;
        long long nValue = 0;
        for (; i < part.size(); ++i) {
            if (part[i] < u'0' || part[i] > u'9')
                return std::nullopt;
            nValue = nValue * 10 + (part[i] - u'0');
        }
        if (part[0] == u'-')
            nValue = -nValue;
        // The value is clamped while still a long long, before it is narrowed: with a maximum of
        // 10000, "5000000000" gives 10000 instead of a wrapped number.
        return static_cast<int>(std::clamp<long long>(nValue, nMinimum, nMaximum));
    };
    const std::optional<int> x = parse(text.substr(0, nSplit));
    const std::optional<int> y = parse(text.substr(nSplit + 1));
    // One bad part discards both: with the defaults 160 and -1, "200 x abc" gives 160 and -1, not
    // 200 and -1.
    if (!x || !y)
        return {nDefaultX, nDefaultY};
    return {*x, *y};
}

int ViewOptionsDialogWidth(int nColumns)
{
    // There is one gap fewer than there are columns, so three columns take three widths and two
    // gaps.
    return nColumns * kViewOptionsColumnWidth + (nColumns - 1) * kViewOptionsColumnGap;
}

// ---- CViewOptionsModel

bool CViewOptionsModel::Capture(CHVViewInfo* pViewInfo)
{
    // The pointer is stored even when it is null; the apply and restore methods test it and then
    // do nothing.
    m_pViewInfo = pViewInfo;
    if (!pViewInfo)
        return false;
    m_settings.Load(pViewInfo, true);
    PickLocation();
    return true;
}

bool CViewOptionsModel::IsLibraryView() const
{
    return m_pViewInfo && m_pViewInfo->GetKind() == eViewKindLibrary;
}

bool CViewOptionsModel::IsTwoPart()
{
    // Just the category mode splits a library view into two lists, each with its own settings. The
    // other modes and the other kinds of view have a single location.
    return IsLibraryView() && ModeKind(m_settings) == eLibraryModeCategory;
}

void CViewOptionsModel::PickLocation()
{
    // Location 0 is the single list, 1 the upper and 2 the lower part of a two-part view. A
    // two-part view starts with its upper part.
    m_nLocation = IsTwoPart() ? 1 : 0;
}

void CViewOptionsModel::SwitchLocation(int nLocation, const VXPropertyList& rows)
{
    // The rows still show the old location, and ReadRows stores into the list that m_nLocation
    // names. Changing the location first would write the old part's thumbnail values into the new
    // part's list.
    ReadRows(rows);
    ApplyLive();
    m_nLocation = IsTwoPart() ? std::clamp(nLocation, 1, 2) : 0;
}

CListSettings& CViewOptionsModel::GetLocationList()
{
    // Locations 0 and 2 share the files list; location 1 alone uses the grouping list.
    return m_settings.GetListSettings(m_nLocation == 1 ? kListSettingsGrouping : kListSettingsFiles);
}

bool CViewOptionsModel::Is3D()
{
    return ModeKind(m_settings) == eLibraryMode3D;
}

bool CViewOptionsModel::ThumbnailsApply()
{
    // Opposite of ColumnsApply on the list mode, but the 3D mode makes both false, so the dialog
    // then offers neither thumbnail rows nor a column list.
    return GetLocationList().GetListMode() != kListModeDetails && ModeKind(m_settings) != eLibraryMode3D;
}

bool CViewOptionsModel::ColumnsApply()
{
    return GetLocationList().GetListMode() == kListModeDetails && ModeKind(m_settings) != eLibraryMode3D;
}

int CViewOptionsModel::GetColumnCount(const VXPropertyList& rows)
{
    // The first column is always there, the second comes with the column list, and the third with
    // the option rows, recognised by a row that FillRows adds in every case. A details list with
    // filled rows gives 1 + 1 + 1 = 3; before FillRows has run, the options column would be
    // missing from the count.
    CWString strValue;
    const bool bHasRows = rows.GetRowValueText(Path(kSavedViews, u"Load a view..."), strValue) != 0;
    return 1 + (ColumnsApply() ? 1 : 0) + (bHasRows ? 1 : 0);
}

CWString CViewOptionsModel::Path(const char16_t* pszGroup, const char16_t* pszLabel) const
{
    // The backslash separates group and label. FillRows, ReadRows and the notice handler depend on
    // building the same text for the same row.
    return Translate(pszGroup) + u"\\" + Translate(pszLabel);
}

void CViewOptionsModel::FillRows(VXPropertyList& rows)
{
    // Rebuilds the rows from the settings copy, so values typed into rows are lost unless ReadRows
    // ran before. A row is added only where its setting applies, and ReadRows leaves a setting
    // without a row untouched.
    rows.ClearRows();
    CListSettings& list = GetLocationList();
    const bool bLibrary = IsLibraryView();
    const int nModeKind = ModeKind(m_settings);
    CPropertyObject& library = m_settings.GetLibrarySettings();
    if (ThumbnailsApply()) {
        (void)rows.AddEditRow(Path(kThumbnails, u"Size"), PairText(list, u"Thumbnail Size X", u"Thumbnail Size Y"));
        (void)rows.AddEditRow(Path(kThumbnails, u"Spacing"),
                              PairText(list, u"Thumbnail Spacing X", u"Thumbnail Spacing Y"));
        (void)rows.AddEditRow(Path(kThumbnails, u"Text"), list.GetValue(u"Thumbnail Text"));
        if (bLibrary)
            (void)rows.AddRow(CWString(), Path(kThumbnails, u"Show as fanned"),
                              IntToText(library.GetInt(u"Show Fanned Thumbnails", 0) ? 1 : 0));
        (void)rows.AddRow(CWString(), Path(kThumbnails, u"Show stack indicator"),
                          IntToText(list.GetValue(u"Show Stack Indicator").View() == u"1" ? 1 : 0));
    }
    // The stored number is clamped because it serves as the index into these four choices; a
    // stored 7 would show as "Dropdown".
    if (bLibrary && nModeKind == eLibraryModePanes)
        (void)rows.AddRow(Choices({u"Top", u"Left", u"Right", u"Dropdown"}), Path(kViewDetails, u"Panes"),
                          IntToText(std::clamp(library.GetInt(u"Pane Alignment", 0), 0, 3)), nullptr, 1);
    if (bLibrary && nModeKind == eLibraryModeCategory) {
        (void)rows.AddRow(CWString(), Path(kViewDetails, u"Always show files"),
                          IntToText(library.GetInt(u"Always Show Files At Bottom", 0) ? 1 : 0));
        (void)rows.AddRow(CWString(), Path(kViewDetails, u"Display an alphabet"),
                          IntToText(library.GetInt(u"Show Alphabet", 0) ? 1 : 0));
    }
    // Without a scheme copy the "Tree" and "Advanced" groups stay out, and ReadRows stops at the
    // same point.
    CBrowserScheme* pScheme = m_settings.GetSchemeCopy();
    if (bLibrary && pScheme) {
        const CPropertyObject& scheme = pScheme->GetProperties();
        CWStringArray aKinds;
        for (int i = 0; i < TreeImageKinds().GetCount(); ++i)
            aKinds.Add(Translate(TreeImageKinds()[i]));
        const int nImage = scheme.GetInt(kSchemeImageType, 0);
        (void)rows.AddRow(aKinds.Join(u"|"), Path(kTree, u"Image"),
                          IntToText(nImage >= 0 && nImage < aKinds.GetCount() ? nImage : 0), nullptr, 1);
        // The stored number is not the index of the choice, so it is looked up: 1000 is found at
        // index 1 and shows "Top", 3000 at index 2 shows "Bottom". A number not in the table shows
        // "Automatic".
        const int nSort = scheme.GetInt(kSchemeSortMode, 2000);
        const auto* pPosition = std::find(std::begin(kTreePositions), std::end(kTreePositions), nSort);
        (void)rows.AddRow(Choices({u"Automatic", u"Top", u"Bottom"}), Path(kTree, u"Position"),
                          IntToText(pPosition == std::end(kTreePositions)
                                        ? 0
                                        : static_cast<int>(pPosition - std::begin(kTreePositions))),
                          nullptr, 1);
        (void)rows.AddRow(CWString(), Path(kTree, u"Support tree browsing"),
                          IntToText(scheme.GetInt(kSchemePopulateTree, 1) ? 1 : 0));
        (void)rows.AddRow(CWString(), Path(kTree, u"Allow tree selection"),
                          IntToText(scheme.GetInt(u"Allow Tree Select", 1) ? 1 : 0));
        (void)rows.AddCommandRow(Path(kAdvanced, u"Set rules for file display..."));
        (void)rows.AddRow(CWString(), Path(kAdvanced, u"Use parent scheme rules for file display"),
                          IntToText(scheme.GetInt(kSchemeHonorParentSearch, 1) ? 1 : 0));
        (void)rows.AddRow(CWString(), Path(kAdvanced, u"Filter in both directions"),
                          IntToText(scheme.GetInt(kSchemeBidirectionalFiltering, 1) ? 1 : 0));
        (void)rows.AddRow(CWString(), Path(kAdvanced, u"Lock view"),
                          IntToText(scheme.GetInt(kOptionsLocked, 0) ? 1 : 0));
    }
    (void)rows.AddCommandRow(Path(kSavedViews, u"Load a view..."));
    (void)rows.AddCommandRow(Path(kSavedViews, u"Save this view..."));
}

void CViewOptionsModel::ReadRows(const VXPropertyList& rows)
{
    // Stores into the list of the current location, so it has to run while the rows still belong
    // to that location. It changes the settings copy only; ApplyLive or ApplyForGood carries the
    // result to the view.
    CListSettings& list = GetLocationList();
    CPropertyObject& library = m_settings.GetLibrarySettings();
    // Tells whether the row exists at present. Without this test a missing row, such as the
    // thumbnail size of a details list, would overwrite its setting with a default.
    const auto shown = [&rows](const CWString& strPath) {
        CWString strValue;
        return rows.GetRowValueText(strPath, strValue) != 0;
    };
    // Each number may run from -10000 to 10000, and unreadable text falls back to 160 by -1.
    // Negative numbers must pass, since the default itself has one.
    if (const CWString strPath = Path(kThumbnails, u"Size"); shown(strPath))
        StorePair(list, RowText(rows, strPath), u"Thumbnail Size X", u"Thumbnail Size Y", -10000, 10000, 160, -1);
    if (const CWString strPath = Path(kThumbnails, u"Spacing"); shown(strPath))
        StorePair(list, RowText(rows, strPath), u"Thumbnail Spacing X", u"Thumbnail Spacing Y", 0, 500, 0, 0);
    if (const CWString strPath = Path(kThumbnails, u"Text"); shown(strPath))
        list.SetValue(u"Thumbnail Text", RowText(rows, strPath));
    if (const CWString strPath = Path(kThumbnails, u"Show as fanned"); shown(strPath))
        library.SetInt(u"Show Fanned Thumbnails", RowChecked(rows, strPath) ? 1 : 0);
    if (const CWString strPath = Path(kThumbnails, u"Show stack indicator"); shown(strPath))
        list.SetValue(u"Show Stack Indicator", RowChecked(rows, strPath) ? u"1" : u"0");
    if (const CWString strPath = Path(kViewDetails, u"Panes"); shown(strPath))
        library.SetInt(u"Pane Alignment", std::clamp(RowChoice(rows, strPath), 0, 3));
    if (const CWString strPath = Path(kViewDetails, u"Always show files"); shown(strPath))
        library.SetInt(u"Always Show Files At Bottom", RowChecked(rows, strPath) ? 1 : 0);
    if (const CWString strPath = Path(kViewDetails, u"Display an alphabet"); shown(strPath))
        library.SetInt(u"Show Alphabet", RowChecked(rows, strPath) ? 1 : 0);
    CBrowserScheme* pScheme = m_settings.GetSchemeCopy();
    if (!pScheme)
        return;
    CPropertyObject& scheme = pScheme->GetProperties();
    if (const CWString strPath = Path(kTree, u"Image"); shown(strPath)) {
        const int nImage = RowChoice(rows, strPath);
        scheme.SetInt(kSchemeImageType, nImage >= 0 && nImage < TreeImageKinds().GetCount() ? nImage : 0);
    }
    if (const CWString strPath = Path(kTree, u"Position"); shown(strPath)) {
        const int nChoice = RowChoice(rows, strPath);
        // Turns the index back into the stored number: 1 gives 1000 and 2 gives 3000. Index 0 and
        // anything unexpected give 2000, the value of "Automatic".
        scheme.SetInt(kSchemeSortMode, nChoice == 1 || nChoice == 2 ? kTreePositions[nChoice] : 2000);
    }
    // Each pair joins a row's label with its scheme setting. The labels must match those in
    // FillRows letter for letter, or the row is not found and its change is silently dropped.
    const std::pair<const char16_t*, const char16_t*> aChecks[] = {
        {u"Support tree browsing", kSchemePopulateTree},
        {u"Allow tree selection", u"Allow Tree Select"},
        {u"Use parent scheme rules for file display", kSchemeHonorParentSearch},
        {u"Filter in both directions", kSchemeBidirectionalFiltering},
        {u"Lock view", kOptionsLocked}};
    for (const auto& [pszLabel, pszSetting] : aChecks) {
        // The names are compared as string views, by their characters; comparing the plain
        // pointers would compare addresses. The two tree settings look in the "Tree" group, the
        // other three in "Advanced".
        const bool bTreeRow = std::u16string_view(pszSetting) == kSchemePopulateTree ||
                              std::u16string_view(pszSetting) == u"Allow Tree Select";
        const CWString strPath = Path(bTreeRow ? kTree : kAdvanced, pszLabel);
        if (shown(strPath))
            scheme.SetInt(pszSetting, RowChecked(rows, strPath) ? 1 : 0);
    }
}

void CViewOptionsModel::ApplyLive()
{
    // Shows the copy in the view while the dialog stays open. It differs from ApplyForGood in the
    // last argument alone, and Restore can still take it back.
    if (m_pViewInfo)
        (void)m_settings.Apply(m_pViewInfo, true, false);
}

void CViewOptionsModel::ApplyForGood()
{
    if (m_pViewInfo)
        (void)m_settings.Apply(m_pViewInfo, true, true);
}

void CViewOptionsModel::Restore()
{
    // Goes back to the snapshot kept by the settings, which undoes what ApplyLive has shown since
    // the dialog opened.
    if (m_pViewInfo)
        (void)m_settings.RestoreSnapshot(true, m_pViewInfo);
}

// ---- CViewOptionsDlg

CViewOptionsDlg::CViewOptionsDlg() : m_spRows(MakeVXWnd<VXPropertyList>())
{
}

CViewOptionsDlg::~CViewOptionsDlg()
{
    // The window is destroyed here, while this class still exists. In a base destructor the
    // overrides of this class, such as WindowProc, would no longer be called for the closing
    // messages.
    if (IsWindow())
        Destroy();
}

int CViewOptionsDlg::DoModal(const VXWndRef& refOwner)
{
    // Open category panes keep their pending scheme changes before the view is captured.
    (void)SendHVCommandArgs(kSavePendingSchemeChanges);
    return DoModalOn(GetCurrentViewInfo(), refOwner);
}

int CViewOptionsDlg::DoModalOn(CHVViewInfo* pViewInfo, const VXWndRef& refOwner)
{
    // Without a view no dialog opens and the result is 2, the same as for Cancel; only OK gives 1.
    // The rows are filled before DoModal because GetIdealSize counts the columns from them.
    if (!m_model.Capture(pViewInfo))
        return 2;
    m_model.FillRows(*m_spRows);
    return VXPopupWnd::DoModal(refOwner, GetIdealSize()) == IDOK ? 1 : 2;
}

VXSize CViewOptionsDlg::GetIdealSize()
{
    return VXSize(ViewOptionsDialogWidth(m_model.GetColumnCount(*m_spRows)), kViewOptionsHeight);
}

CWString CViewOptionsDlg::GetTitle()
{
    CHVRouter* pRouter = GetRouter();
    CWString strTitle = pRouter ? pRouter->GetCommandText(kOptionsTitleCommand) : CWString();
    if (strTitle.IsEmpty())
        strTitle = Translate(u"View Options");
    // Takes off the dots that a menu command ends with: "View Options..." loses one dot in each of
    // three rounds and becomes "View Options".
    while (!strTitle.IsEmpty() && strTitle.Right(1) == u".")
        strTitle = strTitle.Left(strTitle.GetLength() - 1);
    return strTitle;
}

HWND CViewOptionsDlg::Control(int nId) const
{
    // Before the window exists there is nothing to look up, so the result is null and callers such
    // as DropMenuBox find no control.
    return GetHwnd() ? ::GetDlgItem(GetHwnd(), nId) : nullptr;
}

void CViewOptionsDlg::InitDialog()
{
    // Creates the controls without placing them; LayoutFrame finds them again by these ids and
    // decides which are shown. A label whose id changes here has to change there as well.
    MakeRowControl(GetHwnd(), u"Static", Translate(u"Select Location To Change"), SS_LEFT, -1);
    AddDropMenuBox(kOptionsLocationId);
    MakeRowControl(GetHwnd(), u"Static", Translate(u"Show Categories In This Order"), SS_LEFT, -4);
    m_categories = AddListEditor(&m_listSource);
    MakeRowControl(GetHwnd(), u"Static", Translate(u"View As"), SS_LEFT, -2);
    AddDropMenuBox(kOptionsViewAsId);
    MakeRowControl(GetHwnd(), u"Static", Translate(u"Group By"), SS_LEFT, -6);
    AddDropMenuBox(kOptionsGroupById);
    MakeRowControl(GetHwnd(), u"Static", CWString(), SS_LEFT, -7);
    AddDropMenuBox(kOptionsSortId);
    MakeRowControl(GetHwnd(), u"Static", Translate(u"Columns To Show"), SS_LEFT, -5);
    m_columns = AddListEditor(&m_listSource);
    // Both editors share one list source, which is told which editor is which before anything
    // fills them.
    m_listSource.SetEditors(GetCategoriesEditor(), GetColumnsEditor());
    for (VXListEditor* pEditor : {GetCategoriesEditor(), GetColumnsEditor()})
        if (pEditor)
            pEditor->CreateButtons(1, 1, 1, 1);
    MakeRowControl(GetHwnd(), u"Static", Translate(u"Options"), SS_LEFT, -3);
    (void)m_spRows->Create(VXWndRef::FromWnd(this), VXRect(), kOptionsRowsId);
    VXFrameDlg::InitDialog();
    // The rows were just filled from the settings in DoModalOn, so there is nothing to read back
    // or apply yet.
    Refresh(false);
    CLogScope scope(eLogGeneral, u"CViewOptionsDlg");
    const CHVViewInfo* pViewInfo = m_model.GetSettings().GetViewInfo();
    scope.Log(u"View options open on '%s' at location %d", pViewInfo ? pViewInfo->GetDisplayName().GetString() : u"",
              m_model.GetLocation());
}

void CViewOptionsDlg::FillViewAs()
{
    const SViewAsEntries entries = BuildViewAsEntries(
        m_model.GetSettings(), m_model.GetLocation() == 1 ? kListSettingsGrouping : kListSettingsFiles);
    // Without a current entry the first one is shown; with no entries at all the box stays empty.
    const int nCurrent = entries.nCurrent >= 0 ? entries.nCurrent : 0;
    SetDropMenuBoxText(kOptionsViewAsId, nCurrent < entries.aTexts.GetCount() ? entries.aTexts[nCurrent] : CWString());
}

VXListEditor* CViewOptionsDlg::GetCategoriesEditor() const
{
    // The cast gives null when no list editor stands behind the reference, which is why the users
    // of both getters test the result.
    return dynamic_cast<VXListEditor*>(m_categories.GetRegisteredWnd());
}

VXListEditor* CViewOptionsDlg::GetColumnsEditor() const
{
    return dynamic_cast<VXListEditor*>(m_columns.GetRegisteredWnd());
}

void CViewOptionsDlg::FillLists()
{
    // Refilling passes the selected index along, so a refresh does not have to lose the user's
    // place in the list.
    for (VXListEditor* pEditor : {GetCategoriesEditor(), GetColumnsEditor()})
        if (pEditor && pEditor->GetHwnd())
            pEditor->FillList(1, pEditor->GetSelectedIndex());
    if (VXListEditor* pColumns = GetColumnsEditor())
        pColumns->Enable(!m_model.ThumbnailsApply());
}

void CViewOptionsDlg::FillGroupByAndSort()
{
    // The box texts and the menus come from the arrays filled here, so the arrays must be renewed
    // whenever the location or its list changes. BuildDropMenu and the Choose methods use the same
    // indexes.
    CListSettings& list = m_model.GetLocationList();
    m_aGroupByValues.RemoveAll();
    m_aGroupByTexts.RemoveAll();
    m_nGroupBy = -1;
    // This menu is never shown. It lets FillGroupByMenu decide which groupings the media types
    // allow and which is current, and its items are then copied into the arrays. A view that names
    // no media types gets the groupings of all of them.
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef(), nullptr);
    const uint32_t nMediaTypes = m_model.GetSettings().GetMediaTypes();
    FillGroupByMenu(nMediaTypes ? nMediaTypes : kAllPaneMediaTypes, list.GetValue(u"Grouping"), *pRoot, 1);
    for (int i = 0; i < pRoot->GetCount(); ++i) {
        const VXMenuItem* pItem = pRoot->GetItem(i);
        if (!pItem || !pItem->IsSelectable())
            continue;
        // The count before adding is the index this item is about to get. Using i would be wrong
        // as soon as an item that cannot be selected was skipped.
        if (pItem->flags & kVXMenuChecked)
            m_nGroupBy = m_aGroupByValues.GetCount();
        m_aGroupByValues.Add(pItem->dataText);
        m_aGroupByTexts.Add(pItem->text);
    }
    SetDropMenuBoxText(kOptionsGroupById, m_nGroupBy >= 0 ? m_aGroupByTexts[m_nGroupBy] : CWString());

    GetAllSortPresets(m_aSortTexts, m_aSortValues);
    const CWString strCurrent = GetSortPresetName(list);
    m_nSort = IndexOf(m_aSortTexts, strCurrent, ECase::Sensitive);
    // The location's own sort shows as what it is: "(Default)" or "(Custom)".
    if (m_nSort < 0) {
        // The sort is appended as one more entry: after five presets it gets index 5 and is
        // checked in the menu. Its value is the list's own sort text, so choosing it again keeps
        // that sort.
        m_nSort = m_aSortTexts.GetCount();
        m_aSortTexts.Add(strCurrent);
        m_aSortValues.Add(list.GetSort() ? list.GetSort()->SaveToString() : CWString());
    }
    SetDropMenuBoxText(kOptionsSortId, strCurrent);
    ::SetWindowTextW(Control(-7), GetSortByLabel(list).GetString());
}

void CViewOptionsDlg::ChooseGroupBy(int nIndex)
{
    // The index comes from a menu id less 1, so the range is checked before the array is used.
    if (nIndex < 0 || nIndex >= m_aGroupByValues.GetCount())
        return;
    CListSettings& list = m_model.GetLocationList();
    list.SetValue(u"Grouping", m_aGroupByValues[nIndex]);
    // The thumbnail column that fits the grouping takes the others' place among the columns.
    if (CFileColumnArray* pColumns = list.GetColumns())
        SetThumbnailColumn(m_aGroupByValues[nIndex], *pColumns);
    Refresh(true);
}

void CViewOptionsDlg::ChooseSort(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_aSortValues.GetCount())
        return;
    // Only the copy changes here; the refresh applies it to the view and renews the sort box and
    // its label.
    m_model.GetLocationList().SetSortText(m_aSortValues[nIndex]);
    Refresh(true);
}

void CViewOptionsDlg::Refresh(bool bRead)
{
    // Filling controls can raise notices that lead back here. The flag stops such a nested call,
    // which would otherwise read rows that are only partly rebuilt.
    if (m_bRefreshing)
        return;
    m_bRefreshing = true;
    // Reading comes before FillRows, which clears the rows. Callers pass false when the rows no
    // longer match the settings, as after a change of location or a loaded view; reading them then
    // would overwrite the new values.
    if (bRead) {
        m_model.ReadRows(*m_spRows);
        m_model.ApplyLive();
    }
    m_model.FillRows(*m_spRows);
    if (m_spRows->GetHwnd()) {
        // A refresh after a change keeps the groups as they were; the first opens all but "Advanced".
        CWStringArray aCollapse;
        aCollapse.Add(Translate(kAdvanced));
        m_spRows->LoadRows(nullptr, bRead ? nullptr : &aCollapse);
    }
    // A view with a single location gets "Top" as well, but LayoutFrame hides the box in that
    // case.
    SetDropMenuBoxText(kOptionsLocationId, Translate(m_model.GetLocation() == 2 ? u"Bottom" : u"Top"));
    FillViewAs();
    FillGroupByAndSort();
    FillLists();
    if (GetHwnd()) {
        // A change of mode can add or take away a column, so the window is fitted to the new
        // width. Its position and its place among the windows stay as they are.
        const VXSize size = ClientToWindowSize(GetIdealSize(), false);
        ::SetWindowPos(GetHwnd(), nullptr, 0, 0, size.cx, size.cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    m_bRefreshing = false;
}

void CViewOptionsDlg::LayoutFrame(VXLayoutRect& area)
{
    VXFrameDlg::LayoutFrame(area);
    // Places the first column from top to bottom, with y moving on only past controls that are
    // shown, so hidden ones leave no hole. Showing is decided anew in each layout, because a
    // refresh may have changed the mode or location.
    const VXRect rc = area.GetArea(1);
    const int nColumns = m_model.GetColumnCount(*m_spRows);
    // The gaps are taken off before dividing. If the gap were 10, an area of 620 with three
    // columns would give (620 - 20) / 3 = 200. A very narrow window gives 0, not a negative width.
    const int nWidth = std::max((rc.Width() - (nColumns - 1) * kViewOptionsColumnGap) / nColumns, 0);
    int y = rc.top;
    const bool bLocation = m_model.IsTwoPart();
    ::ShowWindow(Control(-1), bLocation ? SW_SHOW : SW_HIDE);
    ::ShowWindow(Control(kOptionsLocationId), bLocation ? SW_SHOW : SW_HIDE);
    if (bLocation) {
        PlaceControl(Control(-1), rc.left, y, nWidth, kOptionsRowHeight);
        PlaceControl(Control(kOptionsLocationId), rc.left, y + kOptionsRowHeight, nWidth, kOptionsRowHeight);
        y += 2 * kOptionsRowHeight;
    }
    // The order of categories is offered for a single list or the upper part, never for the lower
    // part or the 3D mode, and it needs a scheme copy to edit.
    const bool bCategories = m_model.IsLibraryView() && m_model.GetLocation() != 2 &&
                             m_model.GetSettings().GetSchemeCopy() != nullptr && !m_model.Is3D();
    ::ShowWindow(Control(-4), bCategories ? SW_SHOW : SW_HIDE);
    if (VXListEditor* pCategories = GetCategoriesEditor()) {
        ::ShowWindow(pCategories->GetHwnd(), bCategories ? SW_SHOW : SW_HIDE);
        if (bCategories) {
            // With a button column of 100 the list takes max(100, 144) + 8 = 152, and y moves on
            // by 24 + 152 + 8 = 184.
            const int nHeight = std::max(pCategories->GetButtonColumnHeight(), kOptionsCategoriesHeight) + 8;
            PlaceControl(Control(-4), rc.left, y, nWidth, kOptionsRowHeight);
            PlaceControl(pCategories->GetHwnd(), rc.left, y + kOptionsRowHeight, nWidth, nHeight);
            y += kOptionsRowHeight + nHeight + 8;
        }
    }
    const bool bColumns = m_model.ColumnsApply();
    ::ShowWindow(Control(-5), bColumns ? SW_SHOW : SW_HIDE);
    if (VXListEditor* pColumns = GetColumnsEditor()) {
        ::ShowWindow(pColumns->GetHwnd(), bColumns ? SW_SHOW : SW_HIDE);
        if (bColumns) {
            // The column list is the middle column. GetColumnCount counts it by the same
            // ColumnsApply test, so it cannot run into the options on the right.
            const int xColumns = rc.left + nWidth + kViewOptionsColumnGap;
            PlaceControl(Control(-5), xColumns, rc.top, nWidth, kOptionsRowHeight);
            PlaceControl(pColumns->GetHwnd(), xColumns, rc.top + kOptionsRowHeight, nWidth,
                         std::max(static_cast<int>(rc.bottom) - rc.top - kOptionsRowHeight, 0));
        }
    }
    PlaceControl(Control(-2), rc.left, y, nWidth, kOptionsRowHeight);
    PlaceControl(Control(kOptionsViewAsId), rc.left, y + kOptionsRowHeight, nWidth, kOptionsRowHeight);
    y += 2 * kOptionsRowHeight;
    // The upper part of a two-part view gets no grouping box even when CanGroup agrees.
    const bool bGroupBy = CanGroup(m_model.GetSettings(),
                                   m_model.GetLocation() == 1 ? kListSettingsGrouping : kListSettingsFiles) &&
                          m_model.GetLocation() != 1;
    for (const int nId : {-6, kOptionsGroupById})
        ::ShowWindow(Control(nId), bGroupBy ? SW_SHOW : SW_HIDE);
    if (bGroupBy) {
        PlaceControl(Control(-6), rc.left, y, nWidth, kOptionsRowHeight);
        PlaceControl(Control(kOptionsGroupById), rc.left, y + kOptionsRowHeight, nWidth, kOptionsRowHeight);
        y += 2 * kOptionsRowHeight;
    }
    const bool bSort = !m_model.Is3D();
    for (const int nId : {-7, kOptionsSortId})
        ::ShowWindow(Control(nId), bSort ? SW_SHOW : SW_HIDE);
    if (bSort) {
        PlaceControl(Control(-7), rc.left, y, nWidth, kOptionsRowHeight);
        PlaceControl(Control(kOptionsSortId), rc.left, y + kOptionsRowHeight, nWidth, kOptionsRowHeight);
    }
    // The options are set from the right edge, so pixels lost in the division above widen the gap
    // before them and the edge stays flush.
    const int xOptions = rc.right - nWidth;
    PlaceControl(Control(-3), xOptions, rc.top, nWidth, kOptionsRowHeight);
    if (m_spRows->GetHwnd())
        PlaceControl(m_spRows->GetHwnd(), xOptions, rc.top + kOptionsRowHeight, nWidth,
                     std::max(static_cast<int>(rc.bottom) - rc.top - kOptionsRowHeight, 0));
}

void CViewOptionsDlg::AddDropMenuBox(int nId)
{
    const VXWndRef ref = AddComboBox(true);
    // The id is set as soon as the box exists, because DropMenuBox below finds the box by that id.
    if (const HWND hBox = ref.GetHwnd())
        ::SetWindowLongPtrW(hBox, GWLP_ID, nId);
    // The box opens no list of its own: its menu shows instead.
    if (VXComboBox* pBox = DropMenuBox(nId))
        pBox->customDrop = 1;
}

VXComboBox* CViewOptionsDlg::DropMenuBox(int nId) const
{
    return dynamic_cast<VXComboBox*>(VXWndRef::FromHwnd(Control(nId)).GetRegisteredWnd());
}

void CViewOptionsDlg::SetDropMenuBoxText(int nId, const CWString& strText)
{
    // The box holds at most the one text it shows; the real choices live in the menu. An empty
    // text leaves it without content.
    if (VXComboBox* pBox = DropMenuBox(nId)) {
        const CWStringArray aNone;
        pBox->GetData()->SetContent(aNone, &aNone, nullptr);
        if (strText.IsNotEmpty()) {
            CWStringArray aShown;
            aShown.Add(strText);
            pBox->GetData()->SetContent(aShown, &aShown, nullptr);
        }
        pBox->RefreshText();
    }
}

void CViewOptionsDlg::OnComboNotify(VXMessageWnd* pSender, UINT nCode)
{
    // The box that asks to open is told apart by its window id, the one AddDropMenuBox gave it.
    // Other notices go on to the base class.
    if (nCode != VXN_COMBO_DROPDOWN || !pSender) {
        VXFrameDlg::OnComboNotify(pSender, nCode);
        return;
    }
    ShowDropMenu(static_cast<int>(::GetWindowLongPtrW(pSender->GetHwnd(), GWLP_ID)));
}

void CViewOptionsDlg::BuildDropMenu(int nId, VXMenuLevel& root)
{
    // Item ids start at 1 because ShowDropMenu takes only a result above 0 as a choice. Grouping
    // and sort use the index plus 1, which RunDropChoice takes off again; the location ids are the
    // location numbers themselves.
    const int nListIndex = m_model.GetLocation() == 1 ? kListSettingsGrouping : kListSettingsFiles;
    switch (nId) {
    case kOptionsLocationId:
        if (m_model.IsTwoPart()) {
            root.AddItem(1, Translate(u"Top"), m_model.GetLocation() == 1 ? kVXMenuChecked : 0);
            root.AddItem(2, Translate(u"Bottom"), m_model.GetLocation() == 2 ? kVXMenuChecked : 0);
        }
        break;
    case kOptionsViewAsId:
        // The entries share the command 1, so the choice is told by the data text of the item and
        // not by its id.
        FillViewAsMenu(root, m_model.GetSettings(), nListIndex, 1);
        break;
    case kOptionsGroupById:
        for (int i = 0; i < m_aGroupByTexts.GetCount(); ++i)
            root.AddItem(i + 1, m_aGroupByTexts[i], i == m_nGroupBy ? kVXMenuChecked : 0);
        break;
    case kOptionsSortId:
        for (int i = 0; i < m_aSortTexts.GetCount(); ++i)
            root.AddItem(i + 1, m_aSortTexts[i], i == m_nSort ? kVXMenuChecked : 0);
        break;
    default:
        break;
    }
}

void CViewOptionsDlg::ShowDropMenu(int nId)
{
    const HWND hBox = Control(nId);
    if (!hBox)
        return;
    VXMenu menu;
    VXMenuLevel* pRoot = menu.SetOwner(VXWndRef::FromWnd(this), nullptr);
    BuildDropMenu(nId, *pRoot);
    // An empty menu is not shown, as with the location box of a view that has a single part.
    if (pRoot->GetCount() == 0)
        return;
    RECT rcBox{};
    ::GetWindowRect(hBox, &rcBox);
    VXMenuResult result;
    bool bDestroyed = false;
    menu.Track(result, VXRect(rcBox.left, rcBox.top, rcBox.right, rcBox.bottom), &bDestroyed);
    // The dialog may go away while the menu is open. The flag is a local variable and is tested
    // first, so no member is touched once it is set.
    if (!bDestroyed && IsWindow() && result.m_nId > 0)
        RunDropChoice(nId, result.m_nId, result.m_strDataText);
}

void CViewOptionsDlg::RunDropChoice(int nId, int nChoice, const CWString& strData)
{
    switch (nId) {
    case kOptionsLocationId:
        // SwitchLocation has already read and applied the rows for the old location. A refresh
        // that read them again would put them into the new location's list.
        m_model.SwitchLocation(nChoice, *m_spRows);
        Refresh(false);
        break;
    case kOptionsViewAsId: {
        int nListIndex = m_model.GetLocation() == 1 ? kListSettingsGrouping : kListSettingsFiles;
        // The choice goes into the settings copy first; the refresh then adds the row values,
        // applies both and shows the rows that fit the new mode.
        SetViewAs(m_model.GetSettings(), nListIndex, strData);
        Refresh(true);
        break;
    }
    case kOptionsGroupById:
        ChooseGroupBy(nChoice - 1);
        break;
    case kOptionsSortId:
        ChooseSort(nChoice - 1);
        break;
    default:
        break;
    }
}

LRESULT CViewOptionsDlg::WindowProc(UINT nMessage, WPARAM wParam, LPARAM lParam)
{
    if (nMessage == WM_VX_PROPERTYNOTIFY) {
        // The notice code travels in wParam and the row's path as a BSTR in lParam. Returning 1
        // ends the handling here.
        OnRowNotice(static_cast<int>(wParam), StringFromBstr(reinterpret_cast<BSTR>(lParam)));
        return 1;
    }
    return VXFrameDlg::WindowProc(nMessage, wParam, lParam);
}

void CViewOptionsDlg::OnRowNotice(int nCode, const CWString& strPath)
{
    // Any changed row leads to a full refresh, since one setting can decide which other rows and
    // controls are shown.
    if (nCode == kVXPropertyNoticeChanged || nCode == kVXPropertyNoticeEdited) {
        Refresh(true);
        return;
    }
    if (nCode == kVXPropertyNoticeEditorOpening) {
        OpenThumbnailTextEditor(strPath);
        return;
    }
    if (nCode != kVXPropertyNoticeCommand)
        return;
    // Command rows are known by their translated path, so these texts must stay equal to those in
    // FillRows.
    if (strPath == Translate(kAdvanced) + u"\\" + Translate(u"Set rules for file display...")) {
        EditFileDisplayRules();
        return;
    }
    if (strPath == Translate(kSavedViews) + u"\\" + Translate(u"Load a view..."))
        LoadViewTemplate();
    else if (strPath == Translate(kSavedViews) + u"\\" + Translate(u"Save this view..."))
        SaveView();
}

void CViewOptionsDlg::LoadViewTemplate()
{
    CHVViewInfo* pViewInfo = m_model.GetSettings().GetViewInfo();
    if (!pViewInfo)
        return;
    auto spTemplates = MakeVXWnd<CViewTemplatesDlg>(GetHVDB(), false, 0, pViewInfo->GetKind(),
                                                    m_model.GetSettings().GetMediaTypes());
    // Leaving the list of templates without a choice changes nothing in the view.
    if (spTemplates->DoModal(VXWndRef::FromWnd(this)) != 1 || !spTemplates->GetChosenTemplate())
        return;
    // The copy is read again from the view first: the untouched copy stays the one taken on
    // opening, so Cancel still undoes the load.
    m_model.GetSettings().Reload();
    if (!ApplySavedViewToSettings(*spTemplates->GetChosenTemplate(), m_model.GetSettings(), *pViewInfo))
        return;
    // The loaded view is applied, then read back, so the copy holds what the view now has. The
    // location is picked anew because the loaded mode may have one part or two, and the refresh
    // must not read the rows, which still show the values from before the load.
    m_model.ApplyLive();
    m_model.GetSettings().Reload();
    m_model.PickLocation();
    Refresh(false);
}

void CViewOptionsDlg::SaveView()
{
    CHVViewInfo* pViewInfo = m_model.GetSettings().GetViewInfo();
    HVDB* pLibrary = GetHVDB();
    // Views are saved below the library's folder, so without a library or a folder nothing
    // happens.
    if (!pViewInfo || !pLibrary || pLibrary->GetLibraryFolder().IsEmpty())
        return;
    const std::filesystem::path folder = std::filesystem::path(pLibrary->GetLibraryFolder().ToUtf8()) / "Saved Views";
    std::error_code error;
    // With an error code the call does not throw. A folder that cannot be made shows up later as a
    // failed save, which is logged.
    std::filesystem::create_directories(folder, error);
    // The first free "My View (n)" in the folder.
    const std::string strExtension = '.' + CWString(kSavedViewExtension).ToUtf8();
    CWString strName;
    // Counts up until a name is free: if "My View (1)" and "My View (2)" exist, the proposal is
    // "My View (3)".
    for (int n = 1; n < 10000; ++n) {
        strName = CWString::FormatNew(u"%s (%d)", Translate(u"My View").GetString(), n);
        if (!std::filesystem::exists(folder / (strName.ToUtf8() + strExtension)))
            break;
    }
    const CWString strProposed = CWString::FromUtf8((folder / (strName.ToUtf8() + strExtension)).string());
    auto spDialog = MakeVXWnd<CSaveViewDlg>(Translate(u"My View"), CWString(), strProposed);
    if (spDialog->DoModal(VXWndRef::FromWnd(this)) != 1 || spDialog->GetFile().IsEmpty())
        return;
    // The rows are read once more, so a value not yet reported by a notice is saved too. The
    // picture is taken while the arguments are evaluated, after the save dialog was confirmed and
    // before anything is written.
    m_model.ReadRows(*m_spRows);
    if (!SaveSavedView(m_model.GetSettings(), *pViewInfo, spDialog->GetFile(), spDialog->GetName(),
                       spDialog->GetDescription(), CapturePreviewWithoutDialog()))
        LogLine(eLogGeneral, u"CViewOptionsDlg", u"The view could not be saved as %s", spDialog->GetFile().GetString());
}

std::vector<uint8_t> CViewOptionsDlg::CapturePreviewWithoutDialog()
{
    // The dialog steps aside and the view gets a second to draw itself in front.
    const HWND hView = GetActiveViewWindow().GetHwnd();
    ::ShowWindow(GetHwnd(), SW_HIDE);
    // The picture needs the window that contains the view in front, so its topmost ancestor is
    // brought there and not the view itself.
    if (const HWND hMain = hView ? ::GetAncestor(hView, GA_ROOT) : nullptr)
        ::SetForegroundWindow(hMain);
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPreviewDrawMs);
    // Pumping lets the view handle its paint messages; a plain sleep of one second would leave it
    // undrawn. Each round sleeps at least 10 ms, so 1000 ms allow about 100 rounds at most.
    while (std::chrono::steady_clock::now() < end) {
        PumpWindowMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(kPreviewPumpSleepMs));
    }
    // The picture is taken before the dialog is shown again, or the dialog could cover part of the
    // view.
    std::vector<uint8_t> aPreview = CaptureSavedViewPreview(hView);
    ::ShowWindow(GetHwnd(), SW_SHOW);
    LogLine(eLogGeneral, u"CViewOptionsDlg", u"The view's picture took %d bytes", static_cast<int>(aPreview.size()));
    return aPreview;
}

void CViewOptionsDlg::OpenThumbnailTextEditor(const CWString& strPath)
{
    // The other rows keep the list's usual editor; this one gets an expression editor of its own.
    if (strPath != Translate(kThumbnails) + u"\\" + Translate(u"Text") || !m_spRows->GetHwnd())
        return;
    const VXWndRef refRows = VXWndRef::FromWnd(m_spRows.get());
    // The dialog holds the edit in a member because the frame receives a plain pointer to it, and
    // the frame itself is handed to the row list. The edit must therefore outlive this method.
    m_spThumbnailText = MakeVXWnd<CExpressionEdit>();
    m_spThumbnailText->multiLine = 1;
    if (!m_spThumbnailText->Create(refRows, VXEditFrame::c_nIdEdit, CWString(), u"Thumbnail Text"))
        return;
    auto spFrame = MakeVXWnd<VXEditFrame>(false);
    if (!spFrame->CreateEdit(m_spThumbnailText.get(), true, refRows))
        return;
    spFrame->SetValueText(RowText(*m_spRows, strPath));
    // The frame is handed over last, when its edit and text are ready. An earlier return leaves
    // customEditor as it was.
    m_spRows->customEditor = std::move(spFrame);
}

void CViewOptionsDlg::EditFileDisplayRules()
{
    CBrowserScheme* pScheme = m_model.GetSettings().GetSchemeCopy();
    if (!pScheme)
        return;
    CWString strRules;
    // The editor starts from the rules in the scheme copy. When it ends without a result, neither
    // the copy nor the view changes.
    if (!RunSearchEditor(GetHwnd(), pScheme->GetProperties().GetString(kSchemeExtraSearch), strRules))
        return;
    pScheme->GetProperties().SetString(kSchemeExtraSearch, strRules);
    Refresh(true);
}

void CViewOptionsDlg::OnOK()
{
    // The rows are read while their window still exists; the base class then closes the dialog,
    // and the final apply works on the copy alone.
    m_model.ReadRows(*m_spRows);
    VXFrameDlg::OnOK();
    m_model.ApplyForGood();
    if (const CBrowserScheme* pScheme = m_model.GetSettings().GetSchemeCopy()) {
        CWStringArray aNames;
        for (const CBrowserCategory* pCategory : pScheme->GetCategories())
            aNames.Add(pCategory->GetDisplayName(CWString(), 0));
        LogLine(eLogGeneral, u"CViewOptionsDlg", u"View options kept the categories %s",
                aNames.Join(u", ").GetString());
    }
}

void CViewOptionsDlg::OnCancel()
{
    // The view gets its old settings back before the dialog closes, so it does not stay with a
    // change that was only tried out.
    m_model.Restore();
    VXFrameDlg::OnCancel();
}

int RunViewOptions()
{
    auto spDialog = MakeVXWnd<CViewOptionsDlg>();
    // The dialog runs without an owner window. The result is 1 for OK and 2 for Cancel or when
    // there was no view to change.
    const int nResult = spDialog->DoModal(VXWndRef::NoWindow());
    CLogScope scope(eLogGeneral, u"RunViewOptions");
    scope.Log(u"View options ended with %d", nResult);
    return nResult;
}
