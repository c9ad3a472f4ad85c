// The library file view's list and the refresh that follows the main UI window's creation: a
// list filled within the creation keeps its files when the library is unchanged, and reloads
// when anything changed since, and at every later refresh.

#include "../../framework/speciallists/SpecialListsTestSupport.h"
#include "library/organise/PlaylistsDB.h"
#include "system/commands/HVCommand.h"
#include "ui/main/uicore/MainUIWnd.h"
#include "ui/main/views/FileView.h"

namespace {

using speciallists_test::CSpecialListsFixture;

// The low 31 bits without 0x40: 0x7fffffff minus 0x40 is 0x7fffffbf.
constexpr intptr_t kRefreshMask = 0x7fffffbf;

class FileViewRefreshTest : public CSpecialListsFixture {
protected:
    // The list is filled at the moment of the call, so the caller's scope decides whether the fill
    // falls within a CMainUICreation.
    CFileViewListCtrl& FilledList()
    {
        auto& list = MakeList<CFileViewListCtrl>(nullptr);
        list.ReloadFiles();
        return list;
    }
    // Drops the list's first entry by hand: only a reload brings it back.
    static void MarkShownFiles(CFileViewListCtrl& list) { list.GetShownFiles().RemoveAt(0); }
    // What a reload must show is read from the library itself, because the changes under test add
    // and remove records.
    std::vector<int> LibraryKeys()
    {
        CMediaInfoArray files(&Library());
        CMediaInfoArray::FillFromFileMap(files, Library().GetFileMap(), kSavedInLibrary);
        return KeysOf(files);
    }
    // The message is sent and not posted, so the list has handled it by the time the call returns
    // and can be compared at once.
    static void Refresh(CFileViewListCtrl& list)
    {
        (void)SendMessageW(list.GetHwnd(), WM_HVCOMMAND, HVC_UPDATE_VIEW, kRefreshMask);
    }
};

TEST_F(FileViewRefreshTest, TheCreationsRefreshKeepsAnUnchangedListAndReloadsAfterEveryKindOfChange)
{
    struct SCase {
        const char* pszChange;
        std::function<void(int nKey)> fnChange;
        bool bReloads;
    };
    const std::vector<SCase> aCases = {
        {"nothing", [](int) {}, false},
        {"a record added", [this](int) { AddSongs(1); }, true},
        {"a value changed",
         [this](int nKey) {
             CScopedLock lock(Library().GetLock());
             Library().GetFileMap()->GetFileLocked(nKey)->SetString(u"Name", u"Renamed", false);
         },
         true},
        {"a record removed",
         [this](int nKey) {
             CScopedLock lock(Library().GetLock());
             CMediaFileMap* pMap = Library().GetFileMap();
             pMap->RemoveFile(pMap->GetFileLocked(nKey), false);
         },
         true},
        {"a playlist changed", [this](int) { Library().GetPLDB()->SetChanged(); }, true},
    };
    for (const SCase& test : aCases) {
        SCOPED_TRACE(test.pszChange);
        // The rounds share one library, which grows by three songs each time. The key passed to
        // the change is the first of this round's songs.
        const int nKey = AddSongs(3).front();
        // The order matters: the creation must exist before the fill and still be alive at the
        // refresh. It ends with the round, so the next fill belongs to a new one.
        const CMainUICreation creation;
        CFileViewListCtrl& list = FilledList();
        MarkShownFiles(list);
        // Taken after the mark and before the change. In the first round three songs are filled,
        // two stay after the mark, and the refresh must leave those two.
        const std::vector<int> anMarked = KeysOf(list.GetShownFiles());
        test.fnChange(nKey);
        Refresh(list);
        EXPECT_EQ(test.bReloads ? LibraryKeys() : anMarked, KeysOf(list.GetShownFiles()));
    }
}

TEST_F(FileViewRefreshTest, RefreshesOutsideTheCreationOfTheFillReloadAnUnchangedList)
{
    AddSongs(3);
    // Held by a pointer so that the creation can end in the middle of the test while the list
    // lives on.
    std::unique_ptr<CMainUICreation> spCreation = std::make_unique<CMainUICreation>();
    CFileViewListCtrl& list = FilledList();
    spCreation.reset();

    MarkShownFiles(list);
    Refresh(list);
    // The mark brought the list from three files to two, so a count of three proves the reload
    // although the library did not change.
    EXPECT_EQ(3, list.GetShownFiles().GetCount()) << "a later refresh reloads";

    MarkShownFiles(list);
    // Being within some creation is not enough to keep the files: this one began after the fill,
    // so the list reloads.
    const CMainUICreation nextCreation;
    Refresh(list);
    EXPECT_EQ(3, list.GetShownFiles().GetCount()) << "filled in an earlier creation";
}

} // namespace
