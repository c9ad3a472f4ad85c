/*
 * Builds and runs the menu of one entry of the full-screen list, together with its tag submenu.
 * The constructor reads the view's two remembered play commands, Fill collects the level's files
 * in m_files and chooses the items, and Execute passes the chosen identifier and value to
 * ExecuteItem, which acts through the host. Fill must run before Execute, because playing all and
 * showing images use m_files. Other plays, removal, deletion and field changes ask the host for
 * the files afresh. The tag submenu carries the field name as item data to AskDivantaFieldValue.
 */
#include "ui/main/mainmenus/FullScreenMenuSections.h"

#include <algorithm>
#include <functional>
#include <memory>

#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "ui/framework/kit/Menu.h"
#include "ui/main/mainmenus/MainMenuServices.h"
#include "ui/main/mainmenus/MenuItems.h"
#include "ui/main/menus/HVMenu.h"

namespace {

constexpr char16_t kFullScreenKey[] = u"Divanta";
constexpr char16_t kPlayCommandValue[] = u"Menu Play Command (%s) (%d)";
constexpr int kChangeGroupThreshold = 100;
constexpr int kPlayingNowTerm = 6;

// The delete box's buttons in order and the mode each one chooses (Cancel: none).
constexpr std::pair<const char16_t*, int> kDeleteButtons[] = {
    {u"Cancel", -1}, {u"Remove From Library", 0}, {u"Recycle File", 2}, {u"Delete File", 3}};

// Each view has its own pair of values: "Audio" with 1 gives "Menu Play Command (Audio) (1)". A
// level without a view name shares "Unknown". The constructor and Play must build the same name,
// or a remembered command is not found again.
CWString PlayCommandValueName(const CWString& strView, int nWhich)
{
    const CWString strName = strView.IsEmpty() ? CWString(u"Unknown") : strView;
    CWString strText = kPlayCommandValue;
    strText.Replace(u"%s", strName);
    strText.Replace(u"%d", CWString::FormatNew(u"%d", nWhich));
    return strText;
}

CSendToInfo PlayCommand(int nOption)
{
    CSendToInfo command;
    command.SetPlayAction(nOption, -1, -1);
    return command;
}

// Gives -1 for a command that is not a play command; NameOf turns that into an empty name.
int OptionOf(const CSendToInfo& command)
{
    return command.m_nKind == eSendToPlay ? command.GetTargetNumber() : -1;
}

CWString NameOf(const CWStringArray& aNames, int nOption)
{
    return nOption >= 0 && nOption < aNames.GetCount() ? aNames[nOption] : CWString();
}

} // namespace

// ---- Entry menu

CDivantaItemMenuSection::CDivantaItemMenuSection(IDivantaMenuHost& host, int nEntry) : m_host(host), m_nEntry(nEntry)
{
    // The key is opened without kSettingsCreate, so showing a menu does not create it. If it is
    // missing, both commands fall to the defaults below.
    CSettingsKey key;
    if (OpenSettingsKey(kFullScreenKey, key)) {
        m_first.Parse(key.ReadString(PlayCommandValueName(m_host.GetViewName(), 1)));
        m_second.Parse(key.ReadString(PlayCommandValueName(m_host.GetViewName(), 2)));
    }
    // A list with anything but video plays as a whole by default, while a video list or a single
    // entry plays only what is chosen. These defaults are not stored until a different command is
    // played.
    const bool bAudioList = IsListLevel() && !m_host.AreRootFilesAllVideo();
    if (m_first.m_nKind == eSendToNone)
        m_first = PlayCommand(bAudioList ? ePlayActionPlayAll : ePlayActionPlay);
    if (m_second.m_nKind == eSendToNone)
        m_second = PlayCommand(ePlayActionAdd);
}

// Looks the entry up by index on each call, so no reference is kept between menu steps. An index
// outside the list throws std::out_of_range.
SDivantaEntry& CDivantaItemMenuSection::Entry()
{
    return m_host.GetEntries().at(static_cast<size_t>(m_nEntry));
}

// There is no separate mode flag: one selected entry is enough to turn selection mode on, and
// deselecting the last one ends it.
bool CDivantaItemMenuSection::IsSelectionMode()
{
    const std::vector<SDivantaEntry>& aEntries = m_host.GetEntries();
    return std::any_of(aEntries.begin(), aEntries.end(),
                       [](const SDivantaEntry& entry) { return entry.nFlags & kDivantaEntrySelected; });
}

// Selecting an entry ends the list level even on a list root, so "play all" gives way to playing
// the selection.
bool CDivantaItemMenuSection::IsListLevel()
{
    return m_host.IsListRoot() && !m_host.IsPlayingNowLevel() && !IsSelectionMode();
}

int CDivantaItemMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& menu)
{
    const bool bSelecting = IsSelectionMode();
    m_files = CMediaInfoArray();
    // Taken with bAll before any item is added: the file types decide between image and play items
    // below, and Play and the image shows use this list later.
    m_host.GetLevelFiles(m_files, true);
    // A TV entry gets its own items and "Cancel" only. The identifier -1 makes Execute return
    // without doing anything.
    if (AddTVItems(pPopup)) {
        pPopup->AddSeparator();
        pPopup->AddItem(-1, Translate(u"Cancel"));
        return 1;
    }
    const SDivantaEntry& entry = Entry();
    // Only kinds 2 to 4 can be selected; ExecuteItem tests the same range, and the two must stay
    // in step.
    const bool bSelectable = entry.nKind >= 2 && entry.nKind <= 4;
    const CWString strToggle = Translate((entry.nFlags & kDivantaEntrySelected) ? CWString(u"Deselect")
                                                                                : CWString(u"Select"));
    if (bSelecting) {
        if (bSelectable)
            pPopup->AddItem(eDivantaToggleSelection, strToggle);
        pPopup->AddItem(eDivantaSelectAll, Translate(u"Select All"));
        pPopup->AddItem(eDivantaClearSelection, Translate(u"Cancel Selection"));
        pPopup->AddSeparator();
    } else if (entry.nFlags & kDivantaEntryOpenable) {
        pPopup->AddItem(eDivantaOpen, Translate(u"Open"));
        pPopup->AddSeparator();
    }
    CWStringArray aNames;
    GetPlayActionNames(false, aNames, GetMainMenuServices().GetProductTerm(kPlayingNowTerm));
    if (m_host.IsPlayingNowLevel()) {
        pPopup->AddItem(eDivantaPlay, NameOf(aNames, ePlayActionPlay), 0, ePlayActionPlay);
        AddPlayingNowItems(pPopup);
    } else if (m_files.GetCount() > 0 && m_files.GetMediaTypeMask() == kMediaTypeImage) {
        // The last argument is the value that ExecuteItem receives: 0 shows, 1 runs a slideshow, 2
        // shuffles first. "Show" is offered for library files only.
        if (entry.nKind == 3)
            pPopup->AddItem(eDivantaShowImages, Translate(u"Show"), 0, 0);
        pPopup->AddItem(eDivantaShowImages, Translate(u"Slideshow"), 0, 1);
        pPopup->AddItem(eDivantaShowImages, Translate(u"Shuffled Slideshow"), 0, 2);
    } else {
        AddPlayItems(pPopup, aNames);
    }
    // In selection mode the toggle was already added at the top, so it is left out here along with
    // "Show Files" and "Tag".
    if (bSelectable && !bSelecting) {
        pPopup->AddItem(eDivantaToggleSelection, strToggle);
        if (m_host.IsShowFilesLevel())
            pPopup->AddItem(eDivantaShowFiles, Translate(u"Show Files"));
        (void)menu.AddSection(Translate(u"Tag"), std::make_unique<CDivantaTagMenuSection>(m_host), pPopup);
    }
    pPopup->AddSeparator();
    pPopup->AddItem(-1, Translate(u"Cancel"));
    return 1;
}

// Returns true as soon as the entry is a TV entry, even if few items were added, and Fill then
// skips all its other items.
bool CDivantaItemMenuSection::AddTVItems(VXMenuLevel* pPopup)
{
    const SDivantaEntry& entry = Entry();
    const SDivantaTVEntry tv = m_host.GetTVEntry(entry);
    auto text = [&](int nAction) { return m_host.GetTVActionText(nAction, entry); };
    switch (tv.eKind) {
    case SDivantaTVEntry::eChannelFile:
        // A programme that ended but can still be watched gets only the watch item. One that ended
        // and cannot be watched gets a disabled line, so the menu is not left without an
        // explanation.
        if (tv.bCanWatch)
            pPopup->AddItem(eDivantaTVWatch, text(kDivantaTVWatch));
        if (!tv.bEnded)
            pPopup->AddItem(eDivantaTVRecord, text(kDivantaTVRecord));
        else if (!tv.bCanWatch)
            pPopup->AddItem(-1, Translate(u"Program in past"), kVXMenuDisabled);
        return true;
    case SDivantaTVEntry::eRecordingFile:
        pPopup->AddItem(eDivantaTVWatch, text(kDivantaTVWatch));
        pPopup->AddItem(eDivantaTVDelete, text(kDivantaTVDelete));
        return true;
    case SDivantaTVEntry::eChannelRecord:
        // Uses the watch text but runs as a normal play command with "play all", so Play sends the
        // files in m_files.
        pPopup->AddItem(eDivantaPlay, text(kDivantaTVWatch), 0, ePlayActionPlayAll);
        return true;
    case SDivantaTVEntry::eNone:
        break;
    }
    return false;
}

void CDivantaItemMenuSection::AddPlayItems(VXMenuLevel* pPopup, const CWStringArray& aNames)
{
    const bool bListLevel = IsListLevel();
    const int nDefault = bListLevel && !m_host.AreRootFilesAllVideo() ? ePlayActionPlayAll : ePlayActionPlay;
    // Works on copies, so adjusting the commands for this level does not change what is remembered
    // for the view.
    CSendToInfo first = m_first;
    CSendToInfo second = m_second;
    // Away from a list level nDefault is ePlayActionPlay, so a remembered "play all" is shown as a
    // plain play. This is the counterpart of Play, which remembers a plain play there as "play
    // all".
    if (!bListLevel) {
        if (OptionOf(first) == ePlayActionPlayAll)
            first = PlayCommand(nDefault);
        if (OptionOf(second) == ePlayActionPlayAll)
            second = PlayCommand(nDefault);
    }
    // The replacement above can make both commands equal: "play all" and "play" both become "play"
    // on a single entry. The second then turns into "add", giving "play" and "add".
    if (first.m_strTarget == second.m_strTarget)
        second = PlayCommand(ePlayActionAdd);
    pPopup->AddItem(eDivantaPlay, NameOf(aNames, OptionOf(first)), 0, OptionOf(first));
    // The default is kept among the two top items. With "add" remembered first on an audio list,
    // the items are "add" and "play all"; the second remembered command shows only when the first
    // is the default.
    const int nNext = OptionOf(first) != nDefault ? nDefault : OptionOf(second);
    pPopup->AddItem(eDivantaPlay, NameOf(aNames, nNext), 0, nNext);
    VXMenuLevel* pMore = pPopup->AddSubmenu(Translate(u"More Play Options"));
    CWStringArray aWithDividers;
    GetPlayActionNames(true, aWithDividers, GetMainMenuServices().GetProductTerm(kPlayingNowTerm));
    // Counts names, not dividers: an empty string adds a separator and leaves the number alone, so
    // nOption stays the play action's number.
    int nOption = 0;
    for (int i = 0; i < aWithDividers.GetCount(); ++i) {
        if (aWithDividers[i].IsEmpty()) {
            pMore->AddSeparator();
            continue;
        }
        // "Play all" is left out away from a list level but is still counted, otherwise the
        // options after it would run the wrong action.
        if (nOption != ePlayActionPlayAll || bListLevel)
            pMore->AddItem(eDivantaPlay, aWithDividers[i], 0, nOption);
        ++nOption;
    }
    pMore->AddSeparator();
    pMore->AddItem(eDivantaDelete, Translate(u"Delete"));
    pPopup->AddSeparator();
}

void CDivantaItemMenuSection::AddPlayingNowItems(VXMenuLevel* pPopup)
{
    if (IsSelectionMode()) {
        pPopup->AddItem(eDivantaRemove, Translate(u"Remove (selection)"));
    } else {
        const CMediaInfoArray* pPlaying = m_host.GetPlayingNowList();
        const SDivantaEntry& entry = Entry();
        // The number means different things by kind: a position in the playing-now list for kind
        // 4, a library key for kind 3. The entry now playing cannot be moved to follow itself, so
        // its item is disabled.
        const bool bPlaying = pPlaying && ((entry.nKind == 4 && entry.nNumber == pPlaying->GetCurrent()) ||
                                           (entry.nKind == 3 && entry.nNumber == pPlaying->GetCurrentKey()));
        pPopup->AddItem(eDivantaMoveNext, Translate(u"Move Next To Play"), bPlaying ? kVXMenuDisabled : 0);
        pPopup->AddItem(eDivantaRemove, Translate(u"Remove"));
    }
    pPopup->AddSeparator();
}

// Nothing happens at the click; the work is done in Execute, from the menu's result.
int CDivantaItemMenuSection::OnItemClicked(VXMenuItem* /*pItem*/, VXMenuItem* /*pClicked*/, CHVMenu& /*menu*/)
{
    return 1;
}

int CDivantaItemMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    // "Cancel" and the disabled lines carry -1 and end here, without a message.
    if (chosen.m_nId <= 0)
        return 1;
    const int nLevels = chosen.m_anValues.GetCount();
    // The last value in the array is the one used; an empty array gives 0.
    const int nValue = nLevels > 0 ? chosen.m_anValues[nLevels - 1] : 0;
    // The chosen item's own text is the message, unless ExecuteItem returns false. ShowMessage is
    // called even with an empty text, because it also returns the focus to the list.
    CWString strMessage = chosen.m_strText;
    if (!ExecuteItem(chosen.m_nId, nValue, strMessage))
        strMessage.Empty();
    m_host.ShowMessage(strMessage);
    return 1;
}

// Returns true when the item's text should be shown as the message, false when nothing should be
// shown.
bool CDivantaItemMenuSection::ExecuteItem(int nId, int nValue, CWString& strMessage)
{
    std::vector<SDivantaEntry>& aEntries = m_host.GetEntries();
    switch (nId) {
    case eDivantaOpen:
        m_host.Open(Entry());
        return false;
    case eDivantaToggleSelection:
        if (Entry().nKind >= 2 && Entry().nKind <= 4)
            Entry().nFlags ^= kDivantaEntrySelected;
        m_host.Redraw();
        return true;
    case eDivantaShowFiles:
        m_host.ShowFiles(Entry().nNumber);
        return true;
    case eDivantaDelete:
        Delete();
        return true;
    case eDivantaSelectAll:
    case eDivantaClearSelection:
        for (SDivantaEntry& entry : aEntries)
            if (entry.nKind >= 2 && entry.nKind <= 4)
                entry.nFlags = nId == eDivantaSelectAll ? (entry.nFlags | kDivantaEntrySelected)
                                                        : (entry.nFlags & ~kDivantaEntrySelected);
        m_host.Redraw();
        return true;
    case eDivantaRemove:
        RemoveFromPlayingNow();
        return true;
    case eDivantaMoveNext:
        MoveNextToPlay();
        return true;
    case eDivantaPlay:
        Play(nValue);
        return true;
    case eDivantaShowImages: {
        // Shuffles a copy, so m_files keeps the level's order.
        CMediaInfoArray files = m_files;
        if (nValue == 2)
            files.Shuffle(u"Artist");
        // Values 1 and 2 both start a slideshow; they differ only in the shuffle above.
        m_host.ShowImages(files, nValue == 0 ? 0 : 1);
        return true;
    }
    case eDivantaTVWatch:
        (void)m_host.RunTVAction(kDivantaTVWatch, Entry());
        return true;
    case eDivantaTVRecord:
    case eDivantaTVDelete:
        // A TV action that changed nothing shows nothing.
        if (!m_host.RunTVAction(nId == eDivantaTVRecord ? kDivantaTVRecord : kDivantaTVDelete, Entry()))
            return false;
        m_host.Reload();
        return true;
    default:
        strMessage.Empty();
        return false;
    }
}

void CDivantaItemMenuSection::Play(int nOption)
{
    CSendToInfo command = PlayCommand(nOption);
    CMediaInfoArray files;
    // "Play all" takes the list gathered by Fill; the other options take the selected entries, or
    // the one under the cursor.
    if (nOption == ePlayActionPlayAll)
        files = m_files;
    else
        m_host.GetLevelFiles(files, false);
    // A failed send returns before anything is remembered.
    if (!GetMainMenuServices().SendFiles(files, command, false, m_host.IsPlayingNowLevel()))
        return;
    // A plain play of single entries is remembered as "play all", so that it matches the default
    // of an audio list; AddPlayItems turns it back into a plain play where needed.
    if (nOption == ePlayActionPlay && !IsListLevel())
        command = PlayCommand(ePlayActionPlayAll);
    // Repeating the first command changes nothing. Otherwise the first moves to second place: with
    // "play all" and "add" remembered, choosing "add" leaves "add" first and "play all" second.
    if (command.m_strTarget == m_first.m_strTarget)
        return;
    // The two last different play commands of the view come first next time.
    m_second = m_first;
    m_first = command;
    CSettingsKey key;
    // If the key cannot be opened, the new order holds only for this object.
    if (!OpenSettingsKey(kFullScreenKey, key, kSettingsCreate))
        return;
    (void)key.WriteString(PlayCommandValueName(m_host.GetViewName(), 1), m_first.Serialize());
    (void)key.WriteString(PlayCommandValueName(m_host.GetViewName(), 2), m_second.Serialize());
}

void CDivantaItemMenuSection::RemoveFromPlayingNow()
{
    CMediaInfoArray* pPlaying = m_host.GetPlayingNowList();
    if (!pPlaying)
        return;
    CMediaInfoArray files;
    m_host.GetLevelFiles(files, false);
    std::vector<int> anIndexes;
    // The host stores each entry's number as text in this property; here it is read as a position
    // in the playing-now list.
    for (int i = 0; i < files.GetCount(); ++i)
        anIndexes.push_back(ParseLeadingInt(files.GetFilePropertyAt(i, kDivantaEntryNumberProperty).View()));
    // From the highest index down, so each removal leaves the others' indexes as they were.
    std::sort(anIndexes.begin(), anIndexes.end(), std::greater<int>());
    // std::unique drops only neighbours, so it needs the sort above. Without it, positions 5, 5, 2
    // would remove the entry that moved into place 5 as well.
    anIndexes.erase(std::unique(anIndexes.begin(), anIndexes.end()), anIndexes.end());
    for (const int nIndex : anIndexes)
        (void)pPlaying->RemoveAt(nIndex);
    m_host.PlayingNowChanged();
}

void CDivantaItemMenuSection::MoveNextToPlay()
{
    CMediaInfoArray* pPlaying = m_host.GetPlayingNowList();
    if (!pPlaying)
        return;
    const int nFrom = Entry().nNumber;
    // The target suits a Move that counts positions after the entry is taken out. With 4 playing,
    // entry 7 goes to 5; entry 1 goes to 4, because taking it out shifts the playing entry to 3.
    const int nCurrent = pPlaying->GetCurrent();
    (void)pPlaying->Move(nFrom, nFrom <= nCurrent ? nCurrent : nCurrent + 1);
    m_host.PlayingNowChanged();
    m_host.Redraw();
}

void CDivantaItemMenuSection::Delete()
{
    CMediaInfoArray files;
    // The files are fixed before the box opens, so the answer applies to what was chosen when the
    // item was clicked.
    m_host.GetLevelFiles(files, false);
    std::vector<CWString> aButtons;
    for (const auto& [pszButton, nMode] : kDeleteButtons)
        aButtons.push_back(Translate(pszButton));
    const int nPressed = m_host.AskChoice(Translate(u"Please select type of delete:"), CWString(), aButtons, nullptr);
    // A dismissed box gives -1, which must not index the table.
    if (nPressed < 0 || nPressed >= static_cast<int>(std::size(kDeleteButtons)))
        return;
    // Position and mode differ: button 1 is mode 0, button 2 is mode 2. The captions were added in
    // table order, so the pressed index finds its row. "Cancel" has mode -1 and deletes nothing.
    const int nMode = kDeleteButtons[nPressed].second;
    if (nMode >= 0 && m_host.DeleteFiles(files, nMode))
        m_host.Reload();
}

// ---- Tag submenu

int CDivantaTagMenuSection::Fill(VXMenuLevel* pPopup, CHVMenu& /*menu*/)
{
    CMediaInfoArray files;
    m_host.GetLevelFiles(files, false);
    uint32_t nMask = files.GetMediaTypeMask();
    // With no media type known, the mask is widened to all media; a zero mask would filter out
    // every field below.
    if (nMask == 0)
        nMask = FlagAllMedia;
    HVDB* pLibrary = files.GetDatabase();
    CFieldArray* pFields = pLibrary ? pLibrary->GetFieldArray() : nullptr;
    // Without a library there are no fields to offer, and the submenu stays empty.
    if (!pFields)
        return 1;
    const CWString strSet = Translate(u"Set ");
    // The full-screen options choose no quick fields yet: "Name".
    if (const CLibraryField* pName = pFields->FindField(u"Name"))
        pPopup->AddItem(eDivantaSetField, strSet + pName->GetDisplayName(true), 0, 0, pName->m_strName);
    // Sorted before "More" is added, so that submenu stays below the quick fields.
    pPopup->SortItems(false);
    VXMenuLevel* pMore = pPopup->AddSubmenu(Translate(u"More"));
    CDynArray<CLibraryField*> aFields;
    pFields->GetFields(aFields, false);
    CFieldArray::SortByDisplayName(aFields);
    for (int i = 0; i < aFields.GetCount(); ++i) {
        const CLibraryField* pField = aFields.GetAt(i);
        // Keeps visible, editable fields that apply to at least one media type of the files and
        // hold text or a file size.
        if ((pField->m_nFlags & FlagHidden) || !(pField->m_nFlags & nMask) || !pField->CanEdit(false) ||
            (pField->m_nDataType != TypeString && pField->m_nDataType != TypeFileSize))
            continue;
        // The display name is only for reading. The item carries the field's internal name, which
        // FindField needs later.
        pMore->AddItem(eDivantaSetField, strSet + pField->GetDisplayName(true), 0, 0, pField->m_strName);
    }
    return 1;
}

int CDivantaTagMenuSection::Execute(VXMenuResult& chosen, CHVMenu& /*menu*/)
{
    // eDivantaSetField has the same number as eDivantaOpen, so this test tells them apart only
    // while each section gets the results of its own items.
    if (chosen.m_nId == eDivantaSetField)
        AskDivantaFieldValue(m_host, chosen.m_strDataText);
    return 1;
}

void AskDivantaFieldValue(IDivantaMenuHost& host, const CWString& strFieldName)
{
    CMediaInfoArray files;
    host.GetLevelFiles(files, false);
    HVDB* pLibrary = files.GetDatabase();
    CFieldArray* pFields = pLibrary ? pLibrary->GetFieldArray() : nullptr;
    const CLibraryField* pField = pFields ? pFields->FindField(strFieldName) : nullptr;
    // Without files or a known field there is nothing to ask; the empty message still gives the
    // focus back to the list.
    if (files.GetCount() == 0 || !pField) {
        host.ShowMessage(CWString());
        return;
    }
    const CWString strDisplay = pField->GetDisplayName(true);
    // The box starts with the value the files share. One differing file empties it: "A", "A", "B"
    // gives an empty box, while "A", "A" gives "A".
    CWString strValue = files.GetFieldByNameAt(0, strFieldName);
    for (int i = 1; i < files.GetCount(); ++i)
        if (files.GetFieldByNameAt(i, strFieldName) != strValue)
            strValue.Empty();
    const CWString strCount = CWString::FormatNew(u"%d ", files.GetCount()) +
                              Translate(files.GetCount() == 1 ? CWString(u"file") : CWString(u"files"));
    const std::vector<CWString> aButtons = {Translate(u"Save Changes"), Translate(u"Cancel")};
    // Button 0 saves, whatever the translation calls it.
    if (host.AskChoice(FormatTranslated(u"Enter %s value for %s:", {strDisplay, strCount}), Translate(u"Tag"), aButtons,
                       &strValue) != 0) {
        host.ShowMessage(CWString());
        return;
    }
    // The changes to all the files are made inside one group. Nothing between the begin and the
    // confirm may return early, or the group would stay open.
    CMediaFileMap* pMap = pLibrary->GetFileMap();
    (void)pMap->BeginChangeGroup();
    for (int i = 0; i < files.GetCount(); ++i)
        if (CMediaFile* pFile = files.GetFileAt(i))
            (void)pFile->SetFromEditValue(strFieldName, strValue, true);
    (void)pMap->ConfirmChangeGroup(kChangeGroupThreshold);
    // Rebuilds the level so that it shows the new value. The message uses strDisplay, copied
    // earlier, and not the field itself.
    host.Reload();
    host.ShowMessage(FormatTranslated(u"Set %s to %s", {strDisplay, strValue}));
}
