/*
 * Fills an options page with rows from a fixed table and a few hand-made entries, then writes them
 * back on OK. LoadOptions gathers the rows as deferred add calls, sorts them by group and
 * translated label, and adds them in that order. Table rows carry a setting number and are stored
 * together by SaveBoundSettings; the others have small read helpers or direct calls and are stored
 * one by one in OnOK. Rows are found again by translated path, so adding and reading must build it
 * from the same constants.
 */
#include "ui/main/options/GeneralPage.h"

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

#include "app/core/HVCore.h"
#include "app/core/Tools.h"
#include "app/core/ToolsCore.h"
#include "core/NumberText.h"
#include "system/net/HelpTopics.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"
#include "ui/main/options/FileLocationPage.h"

namespace {

constexpr char16_t kInterface[] = u"Interface";
constexpr char16_t kImporting[] = u"Importing & Tagging";
constexpr char16_t kShell[] = u"Shell Options";
constexpr char16_t kBehavior[] = u"Behavior";
constexpr char16_t kOnlineMetadata[] = u"Online Metadata";
constexpr char16_t kAdvanced[] = u"Advanced";
constexpr char16_t kDoubleClick[] = u"Double-click";
constexpr char16_t kCapitalization[] = u"Disc lookup capitalization";
constexpr char16_t kMultipleInstances[] = u"Allow multiple instances to run at one time";
constexpr char16_t kResetConfirmations[] = u"Reset all confirmation messages...";
// Setting names and key paths go to the store untranslated; changing one would lose the value
// saved under the old name.
constexpr char16_t kMultipleInstancesSetting[] = u"General - Allow Multiple Instances";
constexpr char16_t kConfirmKey[] = u"Properties\\Confirm";
constexpr char16_t kStoreAccount[] = u"Music store account (from the next start)";
// The music store's configuration reads its commerce type here when its file names none.
constexpr char16_t kStoreConfigurationKey[] = u"Store Configuration";
constexpr char16_t kEcomTypeSetting[] = u"ECOM_TYPE";
// The Music Giants store reads where its services live here at its start.
constexpr char16_t kMusicGiantsAddress[] = u"Music Giants service address (from the next start)";
constexpr char16_t kMusicGiantsKey[] = u"Music Giants";
constexpr char16_t kMusicGiantsRootSetting[] = u"Service Root";

// The Vantrel account's service, which the music store asks at its next request.
constexpr char16_t kAccountServiceHost[] = u"Vantrel account service host";
// The store reads the host under its configuration, with the same default.
constexpr char16_t kAccountServiceHostSetting[] = u"Account Service Host";
constexpr char16_t kDefaultAccountServiceHost[] = u"accounts.vantrel.com";

// A missing key and an empty stored text both give the default, so the result can be shown and
// compared as the host in effect.
CWString ReadAccountServiceHost()
{
    CSettingsKey key;
    const CWString strHost = key.Open(kStoreConfigurationKey) ? key.ReadString(kAccountServiceHostSetting) : CWString();
    return strHost.IsNotEmpty() ? strHost : CWString(kDefaultAccountServiceHost);
}

CWString ReadMusicGiantsAddress()
{
    CSettingsKey key;
    return key.Open(kMusicGiantsKey) ? key.ReadString(kMusicGiantsRootSetting) : CWString();
}

// The value is stored as text and picks one of three choices, so a number outside 0 to 2 falls
// back to 0: a stored 2 gives 2, a stored 7 gives 0, as does a missing key.
int ReadStoreAccountKind()
{
    CSettingsKey key;
    const int nKind = key.Open(kStoreConfigurationKey) ? ParseLeadingInt(key.ReadString(kEcomTypeSetting).View()) : 0;
    return nKind >= 0 && nKind <= 2 ? nKind : 0;
}

void WriteStoreAccountKind(int nKind)
{
    CSettingsKey key;
    if (key.Open(kStoreConfigurationKey, kSettingsCreate))
        (void)key.WriteString(kEcomTypeSetting, CWString::FormatNew(u"%d", nKind));
}

constexpr int kTransparencyOption = 9;
constexpr int kDoubleClickOption = 136;
constexpr int kStopButtonOption = 112;
constexpr int kRatingsOption = 0;
constexpr int kMediaKeyOption = 137;
constexpr int kDisplayViewText = 6;

// A bound row: group, label, setting id, choices ("" for a check box), product option (-1: always).
struct SGeneralRow {
    const char16_t* pszGroup;
    const char16_t* pszLabel;
    int nSettingId;
    // Null asks for JumpChoices, whose list is put together at run time.
    const char16_t* pszChoices;
    // Option 0 is a real one (kRatingsOption), so a row without a condition needs a negative
    // number, not 0.
    int nProductOption;
};

// Joins five choices with the bar that separates list entries. The last one takes in a product
// text, so a translated format must keep its single %s.
CWString JumpChoices()
{
    const CWString strDisplay = CWString::FormatNew(Translate(u"Display View (even in %s)").GetString(),
                                                    GetProductText(kDisplayViewText, true).GetString());
    return Translate(u"None") + u"|" + Translate(u"Playing Now") + u"|" +
           Translate(u"Playing Now (if multiple files)") + u"|" + Translate(u"Display View") + u"|" + strDisplay;
}

} // namespace

// Fills the rows without waiting for OnInitialize, so a page that has no window can be asked for
// row values.
CPropertiesGeneralDlg::CPropertiesGeneralDlg()
{
    LoadOptions();
}

CWString CPropertiesGeneralDlg::Path(const char16_t* pszGroup, const char16_t* pszLabel) const
{
    return MakePath(Translate(pszGroup), Translate(pszLabel));
}

// Collects what to add, then sorts, then adds. It runs from the constructor and again from
// OnInitialize, so the list is cleared first; otherwise the rows would be added twice.
void CPropertiesGeneralDlg::LoadOptions()
{
    // Our window system always has layered windows: the transparency row follows its option.
    VXPropertyList& rows = GetRows();
    rows.ClearRows();
    // The order here is the order of the groups on the page, and the position serves as the sort
    // key nGroup.
    const char16_t* const apszGroups[] = {kInterface, kImporting, kShell, kBehavior, kOnlineMetadata, kAdvanced};
    for (const char16_t* pszGroup : apszGroups)
        (void)rows.AddGroupRows(Translate(pszGroup) + rows.GetSeparator(), 0);

    const SGeneralRow aRows[] = {
        {kInterface, u"Minimize to Notification Area", 3, u"", -1},
        {kInterface, u"Make inactive Mini View transparent", 5, u"", kTransparencyOption},
        {kImporting, u"Automatically import files when played", 19, u"", -1},
        {kImporting, u"Update tags when file info changes", 20, u"", -1},
        {kShell, u"Enable shell integration", 7, u"", -1},
        {kBehavior, u"Jump on play (audio)", 22, nullptr, -1},
        {kBehavior, u"Jump on play (video)", 23, nullptr, -1},
        {kBehavior, kDoubleClick, 24,
         u"Replace Playing Now (single)|Replace Playing Now (all)|Add to Playing Now (to end)|"
         u"Add to Playing Now (play now)|Add to Playing Now (play next)|File Properties",
         kDoubleClickOption},
        {kBehavior, u"Play button", 25, u"Play visible files|Play Playing Now", -1},
        {kBehavior, u"Previous button", 26, u"Previous track always|CD player style", -1},
        {kBehavior, u"Show stop button", 27, u"", kStopButtonOption},
        {kBehavior, u"Start playing when files added to Playing Now", 28, u"", -1},
        {kOnlineMetadata, u"Allow automatic CD lookup / submission", 8, u"", -1},
        {kOnlineMetadata, u"Submit cover art changes to online database", 9, u"", -1},
        {kOnlineMetadata, u"Submit song ratings to recommendation system", 10, u"", kRatingsOption},
        {kAdvanced, u"Clear Recently Imported and Recently Ripped on exit", 29,
         u"Remove old tracks|Remove all tracks|Leave all tracks", -1},
        {kAdvanced, u"Clear Playing Now on exit", 30, u"", -1},
        {kAdvanced, u"Media key mode", 31, u"Automatic (recommended)|Disabled|App commands|Hot keys", kMediaKeyOption},
    };
    // Rows stand sorted by their translated labels within their group.
    struct SPendingRow {
        size_t nGroup;
        CWString strLabel;
        std::function<void()> fnAdd;
    };
    std::vector<SPendingRow> aPending;
    // Compares pointers, not characters, so rows must use the group constants. kBehavior gives 3;
    // a group missing from apszGroups would give 6, one past the end, and sort after the others.
    const auto groupIndex = [&apszGroups](const char16_t* pszGroup) {
        return static_cast<size_t>(std::find(std::begin(apszGroups), std::end(apszGroups), pszGroup) -
                                   std::begin(apszGroups));
    };
    for (const SGeneralRow& row : aRows) {
        if (row.nProductOption >= 0 && !GetProductOption(row.nProductOption))
            continue;
        // The choice list is translated as one text, so a translation has to keep the number and
        // order of the parts between the bars.
        const CWString strChoices = row.pszChoices ? Translate(row.pszChoices) : JumpChoices();
        // strChoices ends with this pass of the loop while the call runs after it, so the closure
        // takes a copy.
        aPending.push_back({groupIndex(row.pszGroup), Translate(row.pszLabel), [this, &rows, row, strChoices] {
                                (void)rows.AddChoiceSettingRow(Path(row.pszGroup, row.pszLabel), row.nSettingId,
                                                               strChoices);
                            }});
    }
    // From here on the rows have no setting number: SaveBoundSettings does not cover them, and a
    // new one with a value needs its own store step in OnOK.
    aPending.push_back({groupIndex(kOnlineMetadata), Translate(kCapitalization), [this, &rows] {
                            (void)rows.AddNumberRow(
                                Path(kOnlineMetadata, kCapitalization), GetCDOnlineDatabaseCleanMode(),
                                Translate(u"Original from database|Title case|Upper case every word"), nullptr, 1);
                        }});
    aPending.push_back({groupIndex(kAdvanced), Translate(kMultipleInstances), [this, &rows] {
                            (void)rows.AddNumberRow(Path(kAdvanced, kMultipleInstances),
                                                    g_PreferencesKey.ReadInt(kMultipleInstancesSetting, 0) ? 1 : 0,
                                                    CWString());
                        }});
    aPending.push_back({groupIndex(kAdvanced), Translate(kStoreAccount), [this, &rows] {
                            (void)rows.AddNumberRow(
                                Path(kAdvanced, kStoreAccount), ReadStoreAccountKind(),
                                Translate(u"Music service account|Partner site account|Vantrel account"), nullptr, 1);
                        }});
    aPending.push_back({groupIndex(kAdvanced), Translate(kAccountServiceHost), [this, &rows] {
                            (void)rows.AddEditRow(Path(kAdvanced, kAccountServiceHost), ReadAccountServiceHost());
                        }});
    aPending.push_back({groupIndex(kAdvanced), Translate(kMusicGiantsAddress), [this, &rows] {
                            (void)rows.AddEditRow(Path(kAdvanced, kMusicGiantsAddress), ReadMusicGiantsAddress());
                        }});
    aPending.push_back({groupIndex(kAdvanced), Translate(kResetConfirmations),
                        [this, &rows] { (void)rows.AddCommandRow(Path(kAdvanced, kResetConfirmations)); }});
    // Group position comes first, then the label without regard to case. In English, "Clear
    // Playing Now on exit" thus goes before "Clear Recently Imported and Recently Ripped on exit",
    // although the table has them the other way round. The stable sort keeps equal labels in the
    // order they were collected.
    std::stable_sort(aPending.begin(), aPending.end(), [](const SPendingRow& a, const SPendingRow& b) {
        return a.nGroup != b.nGroup ? a.nGroup < b.nGroup : a.strLabel.CompareNoCase(b.strLabel.View()) < 0;
    });
    for (const SPendingRow& row : aPending)
        row.fnAdd();
}

void CPropertiesGeneralDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    // Filling the rows again picks up settings changed since construction, and LoadRows needs the
    // finished list.
    LoadOptions();
    CWStringArray astrExpand;
    for (const char16_t* pszGroup : {kInterface, kImporting, kShell, kBehavior, kOnlineMetadata})
        astrExpand.Add(Translate(pszGroup));
    CWStringArray astrCollapse;
    astrCollapse.Add(Translate(kAdvanced));
    GetRows().LoadRows(&astrExpand, &astrCollapse);
}

void CPropertiesGeneralDlg::OnHelp()
{
    (void)OpenHelpTopic(kGeneralHelpTopic);
}

int CPropertiesGeneralDlg::OnOK(WPARAM, LPARAM)
{
    VXPropertyList& rows = GetRows();
    rows.SaveBoundSettings();
    if (g_PreferencesKey.IsOpen())
        (void)g_PreferencesKey.WriteInt(kMultipleInstancesSetting,
                                        rows.GetRowValueNumber(Path(kAdvanced, kMultipleInstances)) ? 1 : 0);
    SetCDOnlineDatabaseCleanMode(rows.GetRowValueNumber(Path(kOnlineMetadata, kCapitalization)));
    // Writing only on a change keeps an untouched row from creating the key. A stored 7 is shown
    // as 0, compares equal to 0 and so stays in place until another kind is chosen.
    if (rows.GetRowValueNumber(Path(kAdvanced, kStoreAccount)) != ReadStoreAccountKind())
        WriteStoreAccountKind(rows.GetRowValueNumber(Path(kAdvanced, kStoreAccount)));
    CWString strHost;
    (void)rows.GetRowValueText(Path(kAdvanced, kAccountServiceHost), strHost);
    strHost.Trim();
    // Compared with the host in effect, not the stored text: with nothing stored, the untouched
    // row holds the default, matches, and nothing is written.
    if (strHost != ReadAccountServiceHost()) {
        // An emptied row goes back to the shipped host.
        CSettingsKey key;
        if (key.Open(kStoreConfigurationKey, kSettingsCreate))
            (void)key.WriteString(kAccountServiceHostSetting,
                                  strHost.IsNotEmpty() ? strHost : CWString(kDefaultAccountServiceHost));
    }
    CWString strAddress;
    (void)rows.GetRowValueText(Path(kAdvanced, kMusicGiantsAddress), strAddress);
    strAddress.Trim();
    // Here an emptied row is stored as empty text, since this address has no default to return to.
    if (strAddress != ReadMusicGiantsAddress()) {
        CSettingsKey key;
        if (key.Open(kMusicGiantsKey, kSettingsCreate))
            (void)key.WriteString(kMusicGiantsRootSetting, strAddress);
    }
    // Runs after the rows are stored, so the new settings are in place when the hot keys are
    // applied.
    if (CHVToolsCore* pTools = GetToolsCore()) {
        if (CHotKeyHelper* pHotKeys = pTools->GetHotKeyHelper())
            pHotKeys->ApplySettings();
    }
    return 1;
}

int CPropertiesGeneralDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    if (nEvent != kVXPropertyNoticeCommand || strPath.CompareNoCase(Path(kAdvanced, kResetConfirmations).View()) != 0)
        return 1;
    const CWString strText = Translate(u"This will reset all confirmation dialogs.\r\n\r\n") +
                             Translate(u"Are you sure you want to continue?");
    if (AskMessageBox(strText, Translate(u"Confirm Reset"), MB_YESNO, IDNO) != IDYES)
        return 1;
    // Acts at once rather than on OK, so Cancel does not bring the values back. The key is opened
    // without creating it: if it is absent, there is nothing to reset.
    CSettingsKey key;
    if (key.Open(kConfirmKey))
        (void)key.RemoveAllValues();
    return 1;
}

// Asks the page's row rather than the settings, so the answer follows what the page holds.
int CPropertiesGeneralDlg::GetDoubleClickMode(const CPropertiesGeneralDlg& page, bool bForce)
{
    if (bForce)
        return 1;
    return page.GetRows().GetRowValueNumber(page.Path(kBehavior, kDoubleClick));
}
