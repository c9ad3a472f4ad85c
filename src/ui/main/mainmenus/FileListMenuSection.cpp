/*
 * Builds and runs the context menus of a file list and of a navigation-tree item. The file-list
 * section takes its files when it is constructed, and Fill picks the items from the media types in
 * that copy, from product options and from the owner list. Sub-sections added along the way
 * receive the same files and the same playing-now answer. When an item is chosen, Execute handles
 * its own two identifiers and passes the others to ExecuteItem. The tree section leaves nearly all
 * of its content to the selected item's view information.
 */
#include "ui/main/mainmenus/FileListMenuSection.h"

#include <memory>

#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "system/commands/HVCommand.h"
#include "system/tools/Translation.h"
#include "ui/framework/filelist/FileListCommandRules.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/speciallists/SpecialListServices.h"
#include "ui/main/commands/SendToInfo.h"
#include "ui/main/mainmenus/FileToolMenuSections.h"
#include "ui/main/mainmenus/MainMenuSections.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/mainmenus/SendToMenuSection.h"
#include "ui/main/mainmenus/ViewMenuSections.h"
#include "ui/main/menus/HVMenu.h"
#include "ui/main/viewinfo/HVViewInfo.h"

namespace {

constexpr int kMenuOpeningNotice = 34009;
constexpr int kOptionShareToWeb = 113;
constexpr int kOptionStacks = 141;
constexpr int kCodeProperties = 21012;
constexpr int kCodeRename = 21005;
constexpr int kCodeDelete = 21004;
constexpr int kCodeRotateLeft = 31001;
constexpr int kCodeRotateRight = 31002;
constexpr int kCodeImageAction = 31000;
constexpr int kCodeEditImage = 31005;
constexpr int kCodeResizeImages = 31004;
constexpr int kCodePrint = 20015;
// A file list holding a DVD entry offers to submit its DVDs' information.
constexpr int kCodeSubmitDiscInfo = 25012;
constexpr char16_t kShareToWeb[] = u"Share to Web...";

} // namespace

// Resolves the field once and holds the library's lock for the whole loop, so the types are read
// under one lock. An empty list answers true, with or without a library; files without a library
// answer false. Callers that must not treat "no files" as JPEG have to check the count themselves.
bool AreAllJpegFiles(const CMediaInfoArray& files)
{
    HVDB* pDatabase = files.GetDatabase();
    if (!pDatabase)
        return files.GetCount() == 0;
    const CFieldRef fileType(u"File Type");
    CScopedLock lock(pDatabase->GetLock());
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        // An entry without a file object reads as an empty type, which matches none of the three
        // names and makes the answer false.
        const CWString strType = pFile ? pFile->GetString(fileType) : CWString();
        if (strType.CompareNoCase(u"jpg") != 0 && strType.CompareNoCase(u"jpeg") != 0 &&
            strType.CompareNoCase(u"jpe") != 0)
            return false;
    }
    return true;
}

bool HasDvdVideo(const CMediaInfoArray& files)
{
    // The type mask covers the whole list, so a list without video is answered without reading
    // fields file by file.
    if (!(files.GetMediaTypeMask() & kMediaTypeVideo))
        return false;
    // Both fields must match on the same file: a DVD type on an entry that is not a video does not
    // count.
    for (int i = 0; i < files.GetCount(); ++i)
        if (files.GetFieldByNameAt(i, u"Media Type") == u"Video" &&
            files.GetFieldByNameAt(i, u"File Type").CompareNoCase(u"dvd") == 0)
            return true;
    return false;
}

// ---- File list

CFileListMenuSection::CFileListMenuSection(CZNFileListCtrl* pOwner) : m_pOwner(pOwner)
{
    // Without an owner the list stays empty, and Fill later returns 0 before it touches the popup.
    if (!m_pOwner)
        return;
    // Bound to the list's library: the tools read the files' fields through it.
    m_files = CMediaInfoArray(m_pOwner->GetLibrary());
    (void)m_pOwner->CollectFiles(m_files, kCollectContextCurrent, nullptr, false);
}

// Uses the caller's files as they are, with no call to CollectFiles. The owner is still needed,
// since Fill adds nothing without one.
CFileListMenuSection::CFileListMenuSection(CZNFileListCtrl* pOwner, const CMediaInfoArray& files) : m_pOwner(pOwner)
{
    m_files = files;
}

int CFileListMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    if (!m_pOwner)
        return 0;
    IMainMenuServices& services = GetMainMenuServices();
    HVCommand notice;
    notice.code = kMenuOpeningNotice;
    (void)GetMenuServices().SendCommand(notice);
    // One pass over the media types answers both "all audio" and "all images".
    const uint32_t nTypes = m_files.GetMediaTypeMask();
    // Equality, not a bit test: one song among twenty pictures sets a second bit in the mask and
    // turns the image commands off.
    const bool bAllImages = nTypes == kMediaTypeImage;
    // Lists of only audio or only images cannot hold a DVD video, so the search through the files
    // is skipped for them.
    const bool bHasDvd = nTypes != kMediaTypeAudio && !bAllImages && HasDvdVideo(m_files);
    const bool bPlayingNow = services.ShowsPlayingNow(*m_pOwner);
    // Sections that remember a choice ask the menu for this flag when they execute. The codes
    // handed to the recent commands below are the three this menu adds itself, so they do not
    // appear twice.
    menu.SetRecordRecent(1);

    (void)menu.AddSection(CWString(),
                          std::make_unique<CRecentCommandsMenuSection>(
                              m_files, bPlayingNow, std::vector<int>{kCodeProperties, kCodeRename, kCodeDelete}),
                          pPopup);
    pPopup->AddSeparator();
    (void)menu.AddSection(
        CWString(), std::make_unique<CSendToMenuSection>(&m_files, nullptr, bPlayingNow, eSendToMenuMorePlay), pPopup);
    pPopup->AddSeparator();
    // AddImageItems adds Properties itself, between its own groups, so the other branch must not
    // run as well. An empty selection gets no Properties item.
    if (bAllImages)
        AddImageItems(pPopup, menu);
    else if (m_files.GetCount() > 0)
        (void)AddCommandItem(menu, pPopup, kCodeProperties, -1);
    pPopup->AddSeparator();
    (void)AddCommandItem(menu, pPopup, kCodeRename);
    (void)AddCommandItem(menu, pPopup, kCodeDelete);
    (void)menu.AddSection(Translate(u"Edit Commands"), std::make_unique<CEditMenuSection>(false), pPopup);
    pPopup->AddSeparator();
    if (bHasDvd) {
        (void)AddCommandItem(menu, pPopup, kCodeSubmitDiscInfo, 0, kMenuItemCommand);
        pPopup->AddSeparator();
    }
    (void)menu.AddSection(Translate(u"Send To"),
                          std::make_unique<CSendToMenuSection>(&m_files, nullptr, bPlayingNow, eSendToMenuDestinations),
                          pPopup);
    (void)menu.AddSection(CWString(), std::make_unique<CLibraryToolsMenuSection>(m_files), pPopup);
    AddStacks(pPopup, menu);
    pPopup->AddSeparator();
    AddOwnerItems(pPopup, menu);
    return 1;
}

namespace {

// The owner's commands, each with its own text, into the menu's level.
class COwnerMenuItems final : public IFileMenuSection {
public:
    // Keeps a reference to the menu and a bare pointer to the level, so it may live only as long
    // as the Fill call that creates it.
    COwnerMenuItems(CHVMenu& menu, VXMenuLevel* pPopup) : m_menu(menu), m_pPopup(pPopup) {}
    // Sums what AddCommandItem returns, so a command for which it returns 0 leaves the count as it
    // was. Separators are not counted.
    void AddCommand(int nCode) override { m_nAdded += AddCommandItem(m_menu, m_pPopup, nCode); }
    void AddSeparator() override { m_pPopup->AddSeparator(); }
    int GetAdded() const { return m_nAdded; }

private:
    CHVMenu& m_menu;
    VXMenuLevel* m_pPopup;
    int m_nAdded = 0;
};

} // namespace

void CFileListMenuSection::AddOwnerItems(VXMenuLevel* pPopup, CHVMenu& menu)
{
    // Owner commands are optional: a list that does not implement IFileMenuHook fails the cast and
    // adds nothing.
    auto* pHook = dynamic_cast<IFileMenuHook*>(m_pOwner);
    if (!pHook)
        return;
    COwnerMenuItems items(menu, pPopup);
    (void)pHook->AddFileMenuItems(items, m_files, false);
    // The closing separator depends on counted commands, so a hook that adds none leaves no extra
    // line behind.
    if (items.GetAdded() > 0)
        pPopup->AddSeparator();
}

void CFileListMenuSection::AddImageItems(VXMenuLevel* pPopup, CHVMenu& menu)
{
    const bool bSingle = m_files.GetCount() == 1;
    // Rotation needs every file to be a JPEG: nine JPEGs and one PNG get neither item, though
    // resize and print below are still offered.
    if (AreAllJpegFiles(m_files)) {
        (void)AddCommandItem(menu, pPopup, kCodeRotateLeft, 0, kMenuItemCommand);
        (void)AddCommandItem(menu, pPopup, kCodeRotateRight, 0, kMenuItemCommand);
    }
    if (bSingle)
        (void)AddCommandItem(menu, pPopup, kCodeImageAction, 0, kMenuItemCommand);
    pPopup->AddSeparator();
    (void)AddCommandItem(menu, pPopup, kCodeProperties, -1);
    if (bSingle)
        (void)AddCommandItem(menu, pPopup, kCodeEditImage, 0, kMenuItemCommand);
    (void)AddCommandItem(menu, pPopup, kCodeResizeImages, 0, kMenuItemCommand);
    IMainMenuServices& services = GetMainMenuServices();
    // The option decides whether the item exists, the destination's availability only whether it
    // is enabled. Availability is asked with the untranslated text, and the menu shows the
    // translation.
    if (services.IsOption(kOptionShareToWeb))
        pPopup->AddItem(kFileListItemShare, Translate(kShareToWeb),
                        services.IsDestinationAvailable(kShareToWeb) ? 0 : kVXMenuDisabled);
    (void)AddCommandItem(menu, pPopup, kCodePrint, -1, kMenuItemCommand);
}

void CFileListMenuSection::AddStacks(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    // The submenu is created only after all three checks, so a refusal leaves no empty "Stacks"
    // entry in the menu.
    if (!services.IsOption(kOptionStacks) || m_files.GetCount() == 0 || !services.OffersStacks(*m_pOwner))
        return;
    VXMenuLevel* pStacks = pPopup->AddSubmenu(Translate(u"Stacks"));
    (void)AddCommandItem(menu, pStacks, 26020, m_files.GetCurrent());
    (void)AddCommandItem(menu, pStacks, 26021);
    pStacks->AddSeparator();
    (void)AddCommandItem(menu, pStacks, 26022);
    (void)AddCommandItem(menu, pStacks, 26015);
    pStacks->AddSeparator();
    (void)AddCommandItem(menu, pStacks, 26016);
    (void)AddCommandItem(menu, pStacks, 26017);
    pStacks->AddSeparator();
    // The count is tested first, so IsStackHead is asked about exactly one file.
    if (m_files.GetCount() == 1 && services.IsStackHead(m_files))
        pStacks->AddItem(kFileListItemPlayStack, Translate(u"Play Stack"),
                         services.CanPlayStacks() ? 0 : kVXMenuDisabled);
    (void)AddCommandItem(menu, pStacks, 26014);
    pStacks->AddSeparator();
    VXMenuLevel* pAdvanced = pStacks->AddSubmenu(Translate(u"Advanced"));
    // The same command is added with parameters 0, 1 and 2, and only for two or more files. With a
    // single file, "Advanced" holds just the last command.
    if (m_files.GetCount() > 1) {
        for (const int nParam : {0, 1, 2})
            (void)AddCommandItem(menu, pAdvanced, 26018, nParam);
        pAdvanced->AddSeparator();
    }
    (void)AddCommandItem(menu, pAdvanced, 26019);
}

int CFileListMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    switch (chosen.m_nId) {
    case kFileListItemShare: {
        CSendToInfo target;
        target.SetExternal(chosen.m_strText);
        // The current entry was set from the clicked row when the list was collected; it is set to
        // -1 before the files go out.
        m_files.SetCurrent(-1);
        // A destination is remembered only when SendFiles reports success, so a failed send does
        // not enter the recent destinations.
        if (services.SendFiles(m_files, target, true, false))
            services.AddRecentDestination(target);
        break;
    }
    case kFileListItemPlayStack:
        services.PlayStack(m_files);
        break;
    default:
        (void)ExecuteItem(chosen, menu);
        break;
    }
    // Each branch ends here with 0; the result of ExecuteItem is dropped too.
    return 0;
}

// ---- Tree item

int CTreeItemMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    // Several selected items get one disabled line with identifier 0 instead of the commands of
    // any one of them.
    if (m_apSelected.size() > 1) {
        pPopup->AddItem(0, Translate(u"Menu only available for single selection"), kVXMenuDisabled);
        return 1;
    }
    // An empty selection becomes a null pointer here, so it shares the return of an item that has
    // no menu.
    CHVViewInfo* pViewInfo = m_apSelected.empty() ? nullptr : m_apSelected.front();
    if (!pViewInfo || !pViewInfo->HasMenu(0))
        return 0;
    // The view information's own result is returned, even when the view-style section is added
    // after it for a library.
    const int nFilled = pViewInfo->FillMenu(menu, pPopup, 0, VXWndRef());
    if (pViewInfo->GetKind() == eViewKindLibrary)
        (void)menu.AddSection(CWString(), std::make_unique<CViewStyleMenuSection>(VXWndRef(), pViewInfo), pPopup);
    return nFilled;
}
