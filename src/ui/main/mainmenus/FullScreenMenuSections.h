#pragma once
// The full-screen list's menu of the entry under the cursor. CDivantaItemMenuSection: the
// TV programme actions, the selection commands, "Open", the two last-used play commands of the top-level view first
// (remembered under "Divanta" as "Menu Play Command (<view>) (1)" and "(2)"), the other play
// options, image shows, "Delete", the playing-now commands, "Show Files" and a "Tag" submenu
// (CDivantaTagMenuSection) whose items set one field on the level's files to a typed value.
// The full-screen list comes later: it reaches these sections through IDivantaMenuHost.
// Rulings:
// - The delete mode and the value box are told by the pressed button's index, never by its
//   translated text.
// - "Remove (selection)" removes the selected playing-now entries from the highest index down,
//   whatever order they were selected in.
// - The TV items come from the host (a TV library); a host without one offers none.
// Thread: the UI thread.

#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "ui/main/commands/SendToInfo.h"
#include "ui/main/menus/MenuSection.h"

// An entry of the full-screen list. Kinds 2, 3 (a library file, its key) and 4 (a playing-now
// entry, its index) can be selected.
struct SDivantaEntry {
    int nKind = 0;
    int nFlags = 0;
    int nNumber = -1;
};
inline constexpr int kDivantaEntryOpenable = 1;
inline constexpr int kDivantaEntrySelected = 2;
// The property the level's files carry with their entry's number.
inline constexpr char16_t kDivantaEntryNumberProperty[] = u"Divanta Item User Data Int (!$#@)";

// Item identifiers of the entry menu.
enum EDivantaItem : int {
    eDivantaOpen = 1000,
    eDivantaToggleSelection = 1003,
    eDivantaShowFiles = 1004,
    eDivantaDelete = 1005,
    eDivantaSelectAll = 1006,
    eDivantaClearSelection = 1007,
    eDivantaRemove = 1008,
    eDivantaMoveNext = 1009,
    eDivantaPlay = 2000,
    eDivantaShowImages = 2001,
    eDivantaTVWatch = 3000,
    eDivantaTVRecord = 3001,
    eDivantaTVDelete = 3002,
    eDivantaSetField = 1000,
};

// The TV library's actions on a programme: 1 watch, 5 delete the recording, 6 record or
// cancel the recording.
inline constexpr int kDivantaTVWatch = 1;
inline constexpr int kDivantaTVDelete = 5;
inline constexpr int kDivantaTVRecord = 6;

// What the TV library says of an entry's file.
struct SDivantaTVEntry {
    enum EKind { eNone, eChannelFile, eRecordingFile, eChannelRecord };
    EKind eKind = eNone;
    // Watching is possible now.
    bool bCanWatch = false;
    // The programme ended before now.
    bool bEnded = false;
};

// What the full-screen list answers and does for its menus.
class IDivantaMenuHost {
public:
    virtual ~IDivantaMenuHost() = default;

    // ---- The current level
    // The level lists the current zone's playing-now list.
    virtual bool IsPlayingNowLevel() = 0;
    // Its root item is a list item or a television item.
    virtual bool IsListRoot() = 0;
    virtual bool AreRootFilesAllVideo() = 0;
    // Its root item offers "Show Files".
    virtual bool IsShowFilesLevel() = 0;
    // The first element of the root item's path; empty when it has none.
    virtual CWString GetViewName() = 0;
    virtual std::vector<SDivantaEntry>& GetEntries() = 0;
    // The library files of the selected entries, else of the entry under the cursor (every
    // entry with bAll on a list level), each with its entry's number in
    // kDivantaEntryNumberProperty.
    virtual void GetLevelFiles(CMediaInfoArray& files, bool bAll) = 0;

    // ---- What the items do
    virtual void Open(const SDivantaEntry& entry) = 0;
    virtual void ShowFiles(int nNumber) = 0;
    // Builds the level again (after a delete or a field change) or only redraws it.
    virtual void Reload() = 0;
    virtual void Redraw() = 0;
    // The text on the full-screen display (empty: nothing), then the focus back to the list.
    virtual void ShowMessage(const CWString& strText) = 0;
    // The current zone's playing-now list and its change notice.
    virtual CMediaInfoArray* GetPlayingNowList() = 0;
    virtual void PlayingNowChanged() = 0;
    // Shows images in the current zone: 0 one image, 1 a slideshow.
    virtual void ShowImages(CMediaInfoArray& files, int nShow) = 0;
    // Deletes the files: 0 from the library, 2 to the trash, 3 from the disk; nonzero when done.
    virtual int DeleteFiles(CMediaInfoArray& files, int nMode) = 0;
    // A message box with the buttons (and an edit box when strEdit is given); the index of
    // the pressed button, -1 when dismissed.
    virtual int AskChoice(const CWString& strText, const CWString& strCaption, const std::vector<CWString>& aButtons,
                          CWString* pstrEdit) = 0;

    // ---- TV programmes (none without a TV library)
    virtual SDivantaTVEntry GetTVEntry(const SDivantaEntry& /*entry*/) { return SDivantaTVEntry(); }
    // The item text of the action for the entry's programme ("Watch", "Record", ...).
    virtual CWString GetTVActionText(int /*nAction*/, const SDivantaEntry& /*entry*/) { return CWString(); }
    // Nonzero when something changed.
    virtual int RunTVAction(int /*nAction*/, const SDivantaEntry& /*entry*/) { return 0; }
};

class CDivantaItemMenuSection final : public VXCommandHandler {
public:
    // The two remembered play commands of the level's view are read now.
    CDivantaItemMenuSection(IDivantaMenuHost& host, int nEntry);
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int OnItemClicked(VXMenuItem* pItem, VXMenuItem* pClicked, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

    const CSendToInfo& GetFirstPlayCommand() const { return m_first; }
    const CSendToInfo& GetSecondPlayCommand() const { return m_second; }

private:
    SDivantaEntry& Entry();
    bool IsSelectionMode();
    bool IsListLevel();
    // True when the entry is a TV entry: its items are then the only ones.
    bool AddTVItems(VXMenuLevel* pPopup);
    void AddPlayItems(VXMenuLevel* pPopup, const CWStringArray& aNames);
    void AddPlayingNowItems(VXMenuLevel* pPopup);
    bool ExecuteItem(int nId, int nValue, CWString& strMessage);
    void Play(int nOption);
    void RemoveFromPlayingNow();
    void MoveNextToPlay();
    void Delete();

    IDivantaMenuHost& m_host;
    int m_nEntry;
    CSendToInfo m_first;
    CSendToInfo m_second;
    CMediaInfoArray m_files;
};

class CDivantaTagMenuSection final : public VXCommandHandler {
public:
    explicit CDivantaTagMenuSection(IDivantaMenuHost& host) : m_host(host) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    IDivantaMenuHost& m_host;
};

// Asks for a value of the field and sets it on the level's files; the full-screen interface
// calls it directly too.
void AskDivantaFieldValue(IDivantaMenuHost& host, const CWString& strFieldName);
