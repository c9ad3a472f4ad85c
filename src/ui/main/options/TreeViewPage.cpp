/*
 * Offers the list, tree, sorting and thumbnail options as rows and carries out the two thumbnail
 * commands. LoadOptions builds the check rows from one table, each bound to its setting id, while
 * the thumbnail exit row gets its value from the thumbnail database. OnOK stores both kinds, then
 * applies the sorting and tells the program that the list settings changed. Commands arrive
 * through OnOptionsTreeCtrlEvent, which recognizes a row by its translated path, and a build of
 * missing thumbnails goes on as a worker of the tools core after the dialog call returns.
 */
#include "ui/main/options/TreeViewPage.h"

#include <algorithm>
#include <vector>

#include "app/core/ToolsCore.h"
#include "library/media/ThumbnailBuilder.h"
#include "library/media/ThumbnailsDatabase.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "platform/window/UiThread.h"
#include "system/commands/HVCommand.h"
#include "system/net/HelpTopics.h"
#include "system/tools/MessageBox.h"
#include "system/tools/SortingOptions.h"
#include "system/tools/Translation.h"

namespace {

// These are untranslated keys. Loading, saving and the command handler each pass them through
// Path, so a row is found again only if all of them use the same constant.
constexpr char16_t kTreeViewList[] = u"List";
constexpr char16_t kTreeViewTree[] = u"Tree";
constexpr char16_t kTreeViewSorting[] = u"Sorting";
constexpr char16_t kTreeViewThumbnails[] = u"Thumbnails";
constexpr char16_t kTreeViewAdvanced[] = u"Advanced";
constexpr char16_t kTreeViewBuild[] = u"Build missing thumbnails...";
constexpr char16_t kTreeViewErase[] = u"Erase all thumbnails...";
constexpr char16_t kTreeViewExit[] = u"Thumbnail exit behavior";
constexpr char16_t kTreeViewMruRow[] = u"Right click recent command count";
constexpr int kTreeViewToolTipSetting = 33;
constexpr int kTreeViewMruSetting = 43;
// The exit mode is a position in the row's choices: 0 leaves the thumbnails, 1 erases orphans and
// 2 erases all. This one, 1, is shown when there is no thumbnail database to ask.
constexpr int kTreeViewDefaultCleanMode = 1;

// One check row: its group, its label and the id of the setting it is bound to.
struct STreeViewCheck {
    const char16_t* pszGroup;
    const char16_t* pszLabel;
    int nSettingId;
};
// A new check needs only a line here, since loading and saving go through the bound setting. The
// order in the table doesn't matter, because LoadOptions sorts by label.
constexpr STreeViewCheck kTreeViewChecks[] = {
    {kTreeViewList, u"Show gridlines", 32},
    {kTreeViewList, u"Show track info tooltips", kTreeViewToolTipSetting},
    {kTreeViewList, u"Auto size columns", 35},
    {kTreeViewTree, u"Auto expand", 37},
    {kTreeViewTree, u"Auto size width", 38},
    {kTreeViewSorting, u"Ignore articles (a, an, the)", kSortIgnoreArticlesSetting},
    {kTreeViewSorting, u"Sort empty strings last", kSortEmptyValuesLastSetting},
    {kTreeViewSorting, u"Save changes on list header clicks", 41},
    {kTreeViewAdvanced, u"Allow auto size to cut off long values", 42},
    {kTreeViewAdvanced, u"Display missing file image in lists (slow on network drives)", 34},
    {kTreeViewAdvanced, u"Allow list lasso with left mouse button", 36},
};

// Null without an open library, so callers test it before use.
CThumbnailsDatabase* CurrentThumbnails()
{
    HVDB* pDatabase = GetHVDB();
    return pDatabase ? pDatabase->GetThumbnailsDB() : nullptr;
}

// One build at a time, in the background, after the user agreed.
void BuildMissingThumbnails()
{
    CHVToolsCore* pTools = GetToolsCore();
    HVDB* pDatabase = GetHVDB();
    if (!pTools || !pDatabase)
        return;
    // The name is what keeps builds to one at a time: the new worker is added under the same name
    // that is looked up here.
    if (pTools->FindWorkerThread(kBuildThumbnailsToolName)) {
        ShowMessageBox(Translate(u"Thumbnails are already being built in the background."), Translate(u"Information"));
        return;
    }
    const CWString strQuestion =
        Translate(u"Normally thumbnails are created on demand during file browsing.\r\n") +
        Translate(u"Building thumbnails now will help performance because the above step can be skipped.\r\n\r\n") +
        Translate(u"This may take several minutes.  It will run in the background.\r\n\r\n") +
        Translate(u"Build missing thumbnails now?");
    // Any answer but Yes ends it before the worker is made.
    if (AskMessageBox(strQuestion, Translate(u"Confirm Build Thumbnails"), MB_YESNO, IDNO) != IDYES)
        return;
    // The tools core deletes the build once its own notification is over.
    auto* pBuild = new CThumbnailBuilderTool(pDatabase, [](CThumbnailBuilderTool* pDone) {
        (void)PostToUiThread([pDone] {
            // The tools core is fetched again because this runs later, as posted work, when the
            // earlier pointer may no longer hold.
            if (CHVToolsCore* pCore = GetToolsCore())
                (void)pCore->RemoveWorkerThread(pDone);
        });
    });
    (void)pTools->AddWorkerThread(pBuild, kBuildThumbnailsToolName);
}

} // namespace

CWString CPropertiesTreeViewDlg::Path(const char16_t* pszGroup, const char16_t* pszLabel)
{
    return Translate(pszGroup) + u"\\" + Translate(pszLabel);
}

CPropertiesTreeViewDlg::CPropertiesTreeViewDlg()
{
    LoadOptions();
}

void CPropertiesTreeViewDlg::OnInitialize()
{
    CPropertiesBaseDlg::OnInitialize();
    LoadOptions();
    // Only the List and Tree groups are named for expansion; the trailing backslash matches the
    // paths under which the groups were added.
    CWStringArray aExpanded;
    aExpanded.Add(Translate(kTreeViewList) + u"\\");
    aExpanded.Add(Translate(kTreeViewTree) + u"\\");
    GetRows().LoadRows(&aExpanded, nullptr);
}

void CPropertiesTreeViewDlg::OnHelp()
{
    (void)OpenHelpTopic(kTreeViewHelpTopic);
}

void CPropertiesTreeViewDlg::LoadOptions()
{
    VXPropertyList& rows = GetRows();
    // The constructor and OnInitialize both load the rows, so the old ones must go first.
    rows.ClearRows();
    for (const char16_t* pszGroup :
         {kTreeViewList, kTreeViewTree, kTreeViewSorting, kTreeViewThumbnails, kTreeViewAdvanced})
        (void)rows.AddGroupRows(Translate(pszGroup) + u"\\", 0);
    // Sorted by label within each group.
    std::vector<const STreeViewCheck*> apChecks;
    // The pointers refer to the constant table, which outlives this vector.
    for (const STreeViewCheck& check : kTreeViewChecks)
        apChecks.push_back(&check);
    // Compares the translated labels without regard to case, so the order follows the language in
    // use. One sort over all groups is enough, as each row's path puts it in its group: in
    // English, List gets "Auto size columns", "Show gridlines", "Show track info tooltips".
    std::stable_sort(apChecks.begin(), apChecks.end(), [](const STreeViewCheck* a, const STreeViewCheck* b) {
        return Translate(a->pszLabel).CompareNoCase(Translate(b->pszLabel).View()) < 0;
    });
    for (const STreeViewCheck* pCheck : apChecks)
        (void)rows.AddChoiceSettingRow(Path(pCheck->pszGroup, pCheck->pszLabel), pCheck->nSettingId, CWString());
    (void)rows.AddCommandRow(Path(kTreeViewThumbnails, kTreeViewBuild));
    (void)rows.AddCommandRow(Path(kTreeViewThumbnails, kTreeViewErase));
    const CThumbnailsDatabase* pThumbnails = CurrentThumbnails();
    const CWString strExitChoices = Translate(u"Leave") + u"|" + Translate(u"Erase orphans") + u"|" +
                                    Translate(u"Erase all");
    (void)rows.AddNumberRow(Path(kTreeViewThumbnails, kTreeViewExit),
                            pThumbnails ? pThumbnails->GetCleanMode() : kTreeViewDefaultCleanMode, strExitChoices,
                            nullptr, 1);
    (void)rows.AddChoiceSettingRow(Path(kTreeViewAdvanced, kTreeViewMruRow), kTreeViewMruSetting, u"0|1|2|3|4|5|6|7|8");
}

int CPropertiesTreeViewDlg::OnOK(WPARAM /*wParam*/, LPARAM /*lParam*/)
{
    VXPropertyList& rows = GetRows();
    // The exit mode isn't a bound setting and goes straight to the thumbnail database, so it is
    // stored only when there is one.
    if (CThumbnailsDatabase* pThumbnails = CurrentThumbnails())
        pThumbnails->SetCleanMode(rows.GetRowValueNumber(Path(kTreeViewThumbnails, kTreeViewExit)));
    // The save has to come before the next steps: the sorting checks are among the bound rows, and
    // the command below reads the tooltip setting back.
    rows.SaveBoundSettings();
    ApplySortingOptions();
    HVCommand command;
    command.code = HVC_NOTIFY_LIST_SETTINGS_CHANGED;
    // The notice carries the tooltip setting as just saved.
    command.param = GetOptionsSettingsSource().GetSettingInt(kTreeViewToolTipSetting);
    (void)SendHVCommand(command);
    return 1;
}

int CPropertiesTreeViewDlg::OnOptionsTreeCtrlEvent(int nEvent, const CWString& strPath)
{
    if (nEvent != kVXPropertyNoticeCommand)
        return 1;
    // Path translates in the same way as when the row was added, so the comparison holds in any
    // language; the result is 1 whether or not a row matched.
    if (strPath.CompareNoCase(Path(kTreeViewThumbnails, kTreeViewBuild).View()) == 0)
        BuildMissingThumbnails();
    if (strPath.CompareNoCase(Path(kTreeViewThumbnails, kTreeViewErase).View()) == 0) {
        if (CThumbnailsDatabase* pThumbnails = CurrentThumbnails())
            (void)pThumbnails->EraseAll(true);
    }
    return 1;
}
