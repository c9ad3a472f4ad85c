/*
 * Fills and runs the tool sections of a file menu: library tools, the track-information service,
 * images, cover art, recent commands, locating and links. Each section works on its own copy of
 * the files, so what Fill showed and what Execute runs refer to the same list. Fill asks the menu
 * services for options and availability, and Execute turns the chosen identifier, data text or
 * index back into a service call. Identifiers overlap between sections, so a number has meaning
 * only within the section that added it. Several sections also store the choice among the recent
 * commands, from which it can be run again.
 */
#include "ui/main/mainmenus/FileToolMenuSections.h"

#include <algorithm>
#include <iterator>
#include <memory>
#include <utility>

#include "app/core/RecentCommands.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/commands/RecentCommands.h"
#include "ui/main/mainmenus/ContextMenuServices.h"
#include "ui/main/mainmenus/FileListMenuSection.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr int kToolsOptionCoreTools = 0;
constexpr int kOptionFindAndReplace = 93;
constexpr int kOptionCleanProperties = 94;
constexpr int kOptionMoveCopyFields = 95;
constexpr int kOptionFillTrackNumbers = 96;
constexpr int kOptionRemoveTags = 97;
constexpr int kToolsOptionGracenote = 100;

// Gracenote's commands: with the product's option and the service there ("More Like This Song"
// is Gracenote's alone); otherwise Kordex's are offered.
bool IsGracenoteShown()
{
    // This answer decides on the service's submenu, on the lookup captions and on the online
    // cover-art items, so all three change together.
    return GetMainMenuServices().IsOption(kToolsOptionGracenote) &&
           GetContextMenuServices().HasLibraryTool(eToolMoreLikeThis);
}
constexpr int kOptionTrackInfo = 124;
constexpr int kOptionCoverArt = 125;
constexpr int kOptionLocate = 126;
constexpr int kOptionInternetCoverArt = 139;
constexpr int kToolsSettingRecentCount = 43;

constexpr int kToolsCodeAnalyzeAudio = 23005;
constexpr int kToolsCodeConvertFormat = 23004;
constexpr int kToolsCodeLocateFile = 26004;
constexpr int kToolsCodeRipCd = 23001;
constexpr int kToolsCodeEditImage = 31005;
constexpr int kToolsCodeImageAction = 31000;
constexpr int kToolsCodeRotateLeft = 31001;
constexpr int kToolsCodeRotateRight = 31002;
constexpr int kToolsCodeRotateUpsideDown = 31003;
constexpr int kToolsCodeResizeImages = 31004;
constexpr int kToolsCodeImageFirst = 20016;
// Shared by all link items; the name and address tell them apart.
constexpr int kToolsLinkItem = 1000;
constexpr int kToolsManageLinks = 2000;

constexpr char16_t kToolsNoFiles[] = u"no files selected";

bool AllOfType(const CMediaInfoArray& files, uint32_t nType)
{
    // The mask must equal the type exactly, so a mixed list fails. The count is tested first, so
    // an empty list is of no type.
    return files.GetCount() > 0 && files.GetMediaTypeMask() == nType;
}

// Stores the caption and identifier of a choice as a TItem, the type that decides how it is run
// again. Nothing is stored when the menu does not record or when there is no recent-command list.
template <typename TItem>
void AddRecentAction(CHVMenu& menu, const VXMenuResult& chosen)
{
    if (!menu.GetRecordRecent())
        return;
    if (CMRUCommandHelper* pRecent = GetMenuServices().GetRecentCommands())
        pRecent->Add(std::make_unique<TItem>(chosen.m_strText, chosen.m_nId));
}

} // namespace

// ---- Library tools

int CLibraryToolsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    IMainMenuServices& services = GetMainMenuServices();
    const uint32_t nTypes = m_files.GetMediaTypeMask();
    const bool bAllAudio = nTypes == kMediaTypeAudio;
    if (IsGracenoteShown())
        (void)menu.AddSection(Translate(u"Gracenote"), std::make_unique<CTrackInfoServiceMenuSection>(m_files), pPopup);
    FillTools(pPopup->AddSubmenu(Translate(u"Library Tools")), menu, bAllAudio);
    // A bit test, so one song among pictures is enough to offer the submenu, while a list of
    // images alone does not get it.
    if ((nTypes & (kMediaTypeAudio | kMediaTypeVideo | kMediaTypeData)) && services.IsOption(kOptionCoverArt))
        (void)menu.AddSection(Translate(u"Cover Art"), std::make_unique<CCoverArtMenuSection>(m_files), pPopup);
    if (services.IsOption(kOptionLocate))
        (void)menu.AddSection(Translate(u"Locate"), std::make_unique<CLocateFileMenuSection>(m_files, true), pPopup);
    if (services.IsOption(kToolsOptionCoreTools))
        (void)menu.AddSection(Translate(u"Links"), std::make_unique<CLinksMenuSection>(m_files), pPopup);
    return 1;
}

void CLibraryToolsMenuSection::FillTools(VXMenuLevel* pTools, CHVMenu& menu, bool bAllAudio)
{
    // Without files the submenu is still created, but holds only a disabled line. Its identifier 0
    // is never recorded by Execute.
    if (m_files.GetCount() == 0) {
        pTools->AddItem(0, Translate(kToolsNoFiles), kVXMenuDisabled);
        return;
    }
    IMainMenuServices& services = GetMainMenuServices();
    IContextMenuServices& tools = GetContextMenuServices();
    const bool bReadOnly = tools.IsLibraryReadOnly();
    // Tools added here are greyed, not left out, when the library is read-only or the tool is
    // missing. Any text in pszAfter is joined after translation, so the dots are not part of the
    // translated string.
    auto add = [&](int nId, const char16_t* pszText, const char16_t* pszAfter = u"") {
        pTools->AddItem(nId, Translate(pszText) + pszAfter,
                        bReadOnly || !tools.HasLibraryTool(nId) ? kVXMenuDisabled : 0);
    };
    // The dialog's own title, so one translation serves both.
    add(eToolRenameMoveCopy, u"Rename, Move, & Copy Files", u"...");
    add(eToolFillFromFilename, u"Fill Properties From Filename...");
    pTools->AddSeparator();
    // Each entry pairs an option with a tool and its caption. The option decides whether the item
    // appears at all; add then decides whether it is enabled.
    const std::pair<int, std::pair<int, const char16_t*>> aOptional[] = {
        {kOptionFindAndReplace, {eToolFindAndReplace, u"Find and Replace..."}},
        {kOptionCleanProperties, {eToolCleanProperties, u"Clean File Properties..."}},
        {kOptionMoveCopyFields, {eToolMoveCopyFields, u"Move / Copy Fields..."}},
        {kOptionFillTrackNumbers, {eToolFillTrackNumbers, u"Fill Track Numbers From List Order"}},
    };
    for (const auto& [nOption, item] : aOptional)
        if (services.IsOption(nOption))
            add(item.first, item.second);
    pTools->AddSeparator();
    // One file of another type removes the whole lookup group. Both branches use the same lookup
    // and submit identifiers, so only the captions differ and Execute needs no second case.
    if (bAllAudio && services.IsOption(kOptionTrackInfo)) {
        if (IsGracenoteShown()) {
            add(eToolLookupTrackInfo, u"Lookup Track Info From Gracenote");
            add(eToolSubmitTrackInfo, u"Submit Track Info To Gracenote");
            add(eToolMoreLikeThis, u"More Like This Song");
        } else {
            add(eToolLookupTrackInfo, u"Lookup Track Info From Kordex");
            add(eToolSubmitTrackInfo, u"Submit Track Info To Kordex");
        }
        pTools->AddSeparator();
    }
    add(eToolUpdateTags, u"Update Tags (from library)");
    add(eToolUpdateLibrary, u"Update Library (from tags)");
    pTools->AddSeparator();
    if (services.IsOption(kOptionRemoveTags))
        add(eToolRemoveTags, u"Remove Tags");
    pTools->AddSeparator();
    // These are commands, not library tools, so they bypass add and its read-only check. Their
    // mark sends them to ExecuteItem.
    if (bAllAudio) {
        (void)AddCommandItem(menu, pTools, kToolsCodeAnalyzeAudio, 0, kMenuItemCommand);
        (void)AddCommandItem(menu, pTools, kToolsCodeConvertFormat, 0, kMenuItemCommand);
    }
}

int CLibraryToolsMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // The mark in the data text must be tested before the identifier is read as a tool, because
    // command items carry command codes.
    if (chosen.m_strDataText == kMenuItemCommand)
        return ExecuteItem(chosen, menu);
    const int nResult = RunLibraryToolById(chosen.m_nId, m_files);
    // Identifier 0 belongs to the disabled "no files selected" line and is not worth remembering.
    if (chosen.m_nId > 0)
        AddRecentAction<CMRULibraryToolItem>(menu, chosen);
    return nResult;
}

int RunLibraryToolById(int nTool, CMediaInfoArray& files)
{
    // Only listed identifiers reach the service. A new tool needs a case here as well as its enum
    // value, or choosing it returns 0 and does nothing.
    switch (nTool) {
    case eToolRenameMoveCopy:
    case eToolFillFromFilename:
    case eToolFindAndReplace:
    case eToolCleanProperties:
    case eToolMoveCopyFields:
    case eToolFillTrackNumbers:
    case eToolLookupTrackInfo:
    case eToolSubmitTrackInfo:
    case eToolMoreLikeThis:
    case eToolUpdateTags:
    case eToolUpdateLibrary:
    case eToolRemoveTags:
    case eToolAddToTrackDatabase:
        return GetContextMenuServices().RunLibraryTool(nTool, files);
    default:
        return 0;
    }
}

// ---- Track-information service

int CTrackInfoServiceMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    // Collects the MP3 and WMA entries into a new list bound to the same library, comparing types
    // without regard to case.
    CMediaInfoArray kept(m_files.GetDatabase());
    for (int i = 0; i < m_files.GetCount(); ++i) {
        const CWString strType = m_files.GetFieldByNameAt(i, u"File Type");
        if (strType.CompareNoCase(u"mp3") == 0 || strType.CompareNoCase(u"wma") == 0)
            kept.CopyEntry(m_files, i);
    }
    // The section's own list is replaced, so Execute later works on the kept files only. From two
    // MP3, one WMA and two FLAC files, three remain.
    m_files = kept;
    const bool bNone = m_files.GetCount() == 0;
    if (bNone)
        pPopup->AddItem(-1, Translate(u"The following features require selection of MP3 or WMA files:"),
                        kVXMenuDisabled);
    // When nothing is left, the items still appear, disabled and indented under the explanation,
    // so the user sees what a suitable selection would offer.
    const CWString strPrefix = bNone ? CWString(u"    ") : CWString();
    const std::pair<int, const char16_t*> aItems[] = {
        {1000, u"Get Cover Art From Gracenote..."}, {1001, u"Lookup Track Info From Gracenote"},
        {1002, u"Submit Track Info To Gracenote"},  {1003, u"Add To Gracenote Database"},
        {1004, u"Get More Like This Song"},
    };
    IContextMenuServices& tools = GetContextMenuServices();
    // Runs in step with aItems: position i here is what item i starts. A new item must be put at
    // the same place in both arrays and given a case in Execute.
    const int anRuns[] = {eCoverArtGetOnline, eToolLookupTrackInfo, eToolSubmitTrackInfo, eToolAddToTrackDatabase,
                          eToolMoreLikeThis};
    for (size_t i = 0; i < std::size(aItems); ++i) {
        // The first entry is a cover-art action and the others are library tools, so they are
        // looked up through different calls.
        const bool bMissing = i == 0 ? !tools.HasCoverArtAction(anRuns[i]) : !tools.HasLibraryTool(anRuns[i]);
        pPopup->AddItem(aItems[i].first, strPrefix + Translate(aItems[i].second),
                        bNone || bMissing ? kVXMenuDisabled : 0);
    }
    pPopup->AddSeparator();
    (void)AddCommandItem(menu, pPopup, kToolsCodeRipCd);
    return 1;
}

int CTrackInfoServiceMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // The numbers are this menu's own, not ECoverArtAction values. Item 1000 runs
    // eCoverArtGetOnline, which is itself 1002, while item 1002 submits track information. Passing
    // the chosen number straight on would run the wrong action.
    switch (chosen.m_nId) {
    case 1000:
        return RunCoverArtActionById(eCoverArtGetOnline, m_files);
    case 1001:
        return RunLibraryToolById(eToolLookupTrackInfo, m_files);
    case 1002:
        return RunLibraryToolById(eToolSubmitTrackInfo, m_files);
    case 1003:
        return RunLibraryToolById(eToolAddToTrackDatabase, m_files);
    case 1004:
        return RunLibraryToolById(eToolMoreLikeThis, m_files);
    // Takes the command item that Fill added after the separator, along with any other identifier.
    default:
        return ExecuteItem(chosen, menu);
    }
}

// ---- Images

int CImageMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    (void)AddCommandItem(menu, pPopup, kToolsCodeImageFirst, 0, kMenuItemCommand);
    // Editing and the single-image action need exactly one file, and it must be an image.
    if (m_files.GetCount() == 1 && AllOfType(m_files, kMediaTypeImage)) {
        (void)AddCommandItem(menu, pPopup, kToolsCodeEditImage, 0, kMenuItemCommand);
        (void)AddCommandItem(menu, pPopup, kToolsCodeImageAction, 0, kMenuItemCommand);
    }
    pPopup->AddSeparator();
    // Resizing is tied to JPEG files here, along with the three rotations. AreAllJpegFiles is true
    // for an empty list, so the cover-art section checks the count before it adds this one.
    if (AreAllJpegFiles(m_files)) {
        for (const int nCode : {kToolsCodeRotateLeft, kToolsCodeRotateRight, kToolsCodeRotateUpsideDown})
            (void)AddCommandItem(menu, pPopup, nCode, 0, kMenuItemCommand);
        pPopup->AddSeparator();
        (void)AddCommandItem(menu, pPopup, kToolsCodeResizeImages, 0, kMenuItemCommand);
        pPopup->AddSeparator();
    }
    return 1;
}

// ---- Cover art

int CCoverArtMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    if (m_files.GetCount() == 0) {
        pPopup->AddItem(0, Translate(kToolsNoFiles), kVXMenuDisabled);
        return 1;
    }
    const uint32_t nTypes = m_files.GetMediaTypeMask();
    // Three cases follow from the mask. Without images the full cover-art menu is built; with
    // images only, the image commands come first and then view and copy; songs mixed with pictures
    // get just view and copy.
    if (!(nTypes & kMediaTypeImage)) {
        FillForNonImages(pPopup);
        return 1;
    }
    if (nTypes == kMediaTypeImage)
        (void)menu.AddSection(CWString(), std::make_unique<CImageMenuSection>(m_files), pPopup);
    IContextMenuServices& tools = GetContextMenuServices();
    for (const auto& [nId, pszText] : {std::pair<int, const char16_t*>{eCoverArtView, u"View (first file)"},
                                       {eCoverArtCopy, u"Copy To Clipboard (first file)"}})
        pPopup->AddItem(nId, Translate(pszText), tools.HasCoverArtAction(nId) ? 0 : kVXMenuDisabled);
    return 1;
}

void CCoverArtMenuSection::FillForNonImages(VXMenuLevel* pPopup)
{
    IMainMenuServices& services = GetMainMenuServices();
    // View and copy act on the first file, so they are greyed when its "Image File" field is
    // empty. Index 0 is valid because Fill has already returned for an empty list.
    const DWORD dwFirst = m_files.GetFieldByNameAt(0, u"Image File").IsEmpty() ? kVXMenuDisabled : 0;
    // A missing action is disabled whatever flags the caller passes; dwFlags counts only for an
    // action that exists.
    auto add = [&](int nId, const char16_t* pszText, DWORD dwFlags = 0) {
        const bool bMissing = !GetContextMenuServices().HasCoverArtAction(nId);
        pPopup->AddItem(nId, Translate(pszText), bMissing ? kVXMenuDisabled : dwFlags);
    };
    add(eCoverArtView, u"View (first file)", dwFirst);
    pPopup->AddSeparator();
    add(eCoverArtAddFromFile, u"Add From File...");
    add(eCoverArtQuickFind, u"Quick Find In File / Cover Art Directory");
    pPopup->AddSeparator();
    // Online cover art is offered for pure audio only. The service's item takes the place of the
    // general Internet pair, so at most one "get" item is shown, under the same identifier in both
    // cases.
    if (m_files.GetMediaTypeMask() == kMediaTypeAudio) {
        if (IsGracenoteShown()) {
            add(eCoverArtGetOnline, u"Get From Gracenote...");
        } else if (services.IsOption(kOptionInternetCoverArt)) {
            add(eCoverArtGetOnline, u"Get From Internet...");
            add(eCoverArtSubmit, u"Submit To Internet...");
        }
    }
    pPopup->AddSeparator();
    add(eCoverArtFromScanner, u"Get From Scanner...");
    add(eCoverArtSelectScanner, u"Select Scanner...");
    pPopup->AddSeparator();
    add(eCoverArtPaste, u"Paste From Clipboard (Image or URL)");
    add(eCoverArtCopy, u"Copy To Clipboard (first file)", dwFirst);
    pPopup->AddSeparator();
    add(eCoverArtSaveExternally, u"Save Cover Art To External Location Specified In Options");
    add(eCoverArtRemove, u"Remove Cover Art");
    pPopup->AddSeparator();
}

int CCoverArtMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    if (chosen.m_strDataText == kMenuItemCommand)
        return ExecuteItem(chosen, menu);
    const int nResult = RunCoverArtActionById(chosen.m_nId, m_files);
    // Covers the whole ECoverArtAction range, 1000 to 1010, and so keeps the "no files selected"
    // line out of the recent commands.
    if (chosen.m_nId >= eCoverArtAddFromFile && chosen.m_nId <= eCoverArtSaveExternally)
        AddRecentAction<CMRUCoverArtItem>(menu, chosen);
    return nResult;
}

int RunCoverArtActionById(int nAction, CMediaInfoArray& files)
{
    // The check relies on the enum being contiguous between these two names. An action numbered
    // above eCoverArtSaveExternally would be refused until the upper bound is moved.
    if (nAction < eCoverArtAddFromFile || nAction > eCoverArtSaveExternally)
        return 0;
    return GetContextMenuServices().RunCoverArtAction(nAction, files);
}

// ---- Recent commands

int CRecentCommandsMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    CMRUCommandHelper* pRecent = GetMenuServices().GetRecentCommands();
    if (!pRecent)
        return 0;
    // Must come before the items are numbered: the identifiers below are positions in this list,
    // and removing entries afterwards would shift them.
    pRecent->RemoveInvalid();
    const auto& aItems = pRecent->GetItems();
    const int nCount = GetContextMenuServices().GetSetting(kToolsSettingRecentCount);
    int nShown = 0;
    // Skipped commands do not use up the limit, so the menu can still reach the set number of
    // lines. A setting of zero or less shows nothing.
    for (size_t i = 0; i < aItems.size() && nShown < nCount; ++i) {
        if (IsOwnCommand(*aItems[i]))
            continue;
        // The identifier holds the position in the full list, not the line in the menu. If
        // position 0 is skipped, the first line shown gets 1001, and Execute takes off 1000 to
        // find position 1 again.
        pPopup->AddItem(kRecentItemFirst + static_cast<int>(i), aItems[i]->GetName());
        ++nShown;
    }
    return nShown > 0 ? 1 : 0;
}

bool CRecentCommandsMenuSection::IsOwnCommand(const CMRUItem& item) const
{
    // The type is tested before the cast, since only a command item has a command code to compare.
    // Recorded tools and cover-art actions therefore always stay in the list.
    if (item.GetType() != eMRUCommand)
        return false;
    const int nCode = static_cast<const CMRUCommandItem&>(item).GetCommand().nCode;
    return std::find(m_anOwnCodes.begin(), m_anOwnCodes.end(), nCode) != m_anOwnCodes.end();
}

int CRecentCommandsMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    CMRUCommandHelper* pRecent = GetMenuServices().GetRecentCommands();
    // Reverses the numbering of Fill, so the list must keep its order while the menu is open. The
    // range check below turns away identifiers from outside the list.
    const int nIndex = chosen.m_nId - kRecentItemFirst;
    if (!pRecent || nIndex < 0 || nIndex >= static_cast<int>(pRecent->GetItems().size()))
        return 0;
    const int nResult = pRecent->GetItems()[static_cast<size_t>(nIndex)]->Execute(m_files, m_bInPlayingNow);
    // The item moves to the front after it has run; moving it first would leave the index pointing
    // at another entry.
    if (menu.GetRecordRecent())
        pRecent->MoveToFront(static_cast<size_t>(nIndex));
    return nResult;
}

// ---- Locate

int CLocateFileMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    // There is no early return: the locate items still follow the disabled line, and Execute
    // refuses them when the list is empty.
    if (m_files.GetCount() == 0)
        pPopup->AddItem(0, Translate(kToolsNoFiles), kVXMenuDisabled);
    IHVMenuServices& bus = GetMenuServices();
    // The parameter tells the two texts of one command apart: -1 for the folder, -2 for the
    // browser. Execute passes the same values to LocateFile.
    pPopup->AddItem(kLocateFolder, bus.GetCommandText(kToolsCodeLocateFile, -1, false));
    pPopup->AddItem(kLocateBrowser, bus.GetCommandText(kToolsCodeLocateFile, -2, false));
    pPopup->AddSeparator();
    HVDB* pLibrary = m_files.GetDatabase();
    CFieldArray* pFields = pLibrary ? pLibrary->GetFieldArray() : nullptr;
    // Without a library there are no fields to offer, so the section ends after the two file
    // items.
    if (!pFields)
        return 1;
    // Field items all share kLocateField. The field's internal name travels in the data text, so
    // the caption can be a display name without affecting the lookup in Execute.
    auto addField = [](VXMenuLevel* pLevel, const CLibraryField* pField) {
        pLevel->AddItem(kLocateField, pField->GetDisplayName(true), 0, 0, pField->m_strName);
    };
    // A field the library does not know is left out. "Advanced" lists all fields, so these four
    // show up there a second time.
    for (const char16_t* pszName : {u"Artist", u"Album", u"Genre", u"Rating"})
        if (const CLibraryField* pField = pFields->FindField(pszName))
            addField(pPopup, pField);
    VXMenuLevel* pAdvanced = pPopup->AddSubmenu(Translate(u"Advanced"));
    for (int i = 0; i < pFields->GetCount(); ++i)
        addField(pAdvanced, pFields->GetAt(i));
    return 1;
}

int CLocateFileMenuSection::Execute(VXMenuResult& chosen, CHVMenu& menu)
{
    // Locating needs both a file to start from and an active view window; without either, nothing
    // runs and nothing is recorded.
    if (m_files.GetCount() == 0 || !GetMainMenuServices().GetActiveViewWindow())
        return 0;
    int nParameter = -1;
    switch (chosen.m_nId) {
    case kLocateField: {
        HVDB* pLibrary = m_files.GetDatabase();
        CFieldArray* pFields = pLibrary ? pLibrary->GetFieldArray() : nullptr;
        const CLibraryField* pField = pFields ? pFields->FindField(chosen.m_strDataText) : nullptr;
        if (pField) {
            // Turns the field into its position, which is the parameter LocateFile takes. The
            // field at position 12 gives 12, and since real positions start at 0 they cannot clash
            // with -1 and -2.
            for (int i = 0; i < pFields->GetCount(); ++i)
                if (pFields->GetAt(i) == pField)
                    nParameter = i;
            GetContextMenuServices().LocateFile(nParameter, m_files);
        }
        break;
    }
    case kLocateFolder:
        GetContextMenuServices().LocateFile(-1, m_files);
        break;
    case kLocateBrowser:
        nParameter = -2;
        GetContextMenuServices().LocateFile(-2, m_files);
        break;
    default:
        break;
    }
    // Recording follows the flag given to the constructor, not the menu's own recording flag.
    if (m_bRecord)
        if (CMRUCommandHelper* pRecent = GetMenuServices().GetRecentCommands()) {
            CWStringArray aPath = GetCaptionPath(chosen);
            CWString strText;
            // Joins the captions on the way to the item into one text, with a separator before
            // each part but the first: three captions get two separators. On its own, a caption
            // such as a field name would not tell what the command does.
            for (int i = 0; i < aPath.GetCount(); ++i)
                strText += (i > 0 ? CWString(kRecentCommandSeparator) : CWString()) + aPath[i];
            // Stored as the locate command with its parameter, so the entry holds the folder,
            // browser or field choice as a number.
            pRecent->Add(SHVRecentCommand{strText, kToolsCodeLocateFile, nParameter});
        }
    (void)menu;
    return 1;
}

// ---- Links

int CLinksMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    std::vector<SMenuLink> aLinks;
    GetContextMenuServices().GetLinks(m_files, aLinks);
    // The address goes into the data text, because the shared identifier alone cannot tell Execute
    // which link was chosen.
    for (size_t i = 0; i < aLinks.size(); ++i)
        pPopup->AddItem(kToolsLinkItem, aLinks[i].strName, 0, static_cast<int>(i), aLinks[i].strAddress);
    pPopup->AddSeparator();
    pPopup->AddItem(kToolsManageLinks, Translate(u"Manage Links..."),
                    GetContextMenuServices().CanManageLinks() ? 0 : kVXMenuDisabled);
    return 1;
}

int CLinksMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    IContextMenuServices& services = GetContextMenuServices();
    // Managing links does not depend on the files, so it is handled before any link is looked up.
    if (chosen.m_nId == kToolsManageLinks) {
        services.ManageLinks();
        return 1;
    }
    if (chosen.m_nId != kToolsLinkItem)
        return 1;
    // The file is read again: the link runs only when it is still there, wherever it moved.
    const SMenuLink shown{chosen.m_strText, chosen.m_strDataText};
    std::vector<SMenuLink> aLinks;
    services.GetLinks(m_files, aLinks);
    // Name and address must both match, so a link edited in the meantime does not run. With two
    // identical entries, only the first runs.
    for (const SMenuLink& link : aLinks)
        if (link.strName == shown.strName && link.strAddress == shown.strAddress) {
            (void)services.RunLink(link, m_files);
            break;
        }
    return 1;
}
