// Files a file manager drops on a value of a category pane in the library view: in tagging
// mode the pane offers "Tag & Import", which takes the media files into the library with the
// value, written into their tags (read back with TagLib); outside tagging mode nothing is taken.
// Library files dragged on a value get it, nothing read again.

#include <taglib/fileref.h>
#include <taglib/tag.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "../libraryview/LibraryViewTestSupport.h"
#include "app/core/HVCore.h"
#include "app/core/ToolsCore.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/ThreadId.h"
#include "platform/shell/DragDrop.h"
#include "platform/window/DesktopDrop.h"
#include "platform/window/Monitors.h"
#include "platform/window/Window.h"
#include "support/TagFixtures.h"
#include "system/folders/ProcessInfo.h"
#include "ui/main/panes/CategoryPaneWnd.h"
#include "ui/main/panes/PanesWnd.h"
#include "ui/main/transfer/DragSource.h"

namespace panes_test {
namespace {

namespace fs = std::filesystem;

// Each test starts from the same state: a library holding One (genre Rock) and Two (genre Jazz),
// and a directory of three files that the library does not know yet. A test opens the genre pane
// with ShowGenrePane, picks a row with Find, drops on it, then checks the result in two places:
// the library record through LibraryRecord and the file on disk through TagGenre.
class TagAndImportTest : public libraryview_test::CLibraryViewTest {
protected:
    void SetUp() override
    {
        // The base set-up runs first because the lines below already use g_pCore and the database.
        CLibraryViewTest::SetUp();
        // The tag writes wait for their thread only on the program's main thread.
        m_nOldMainThread = CProcessInfo::Instance().GetMainThreadId();
        CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId());
        ASSERT_TRUE(g_pCore->CreateTools());
        InstallTransferTools();
        // The field must be marked as saved in tags, since the first test expects a dropped value
        // to arrive in the files themselves and not only in their records.
        GetHVDB()->GetFieldArray()->FindField(u"Genre")->m_bSavedInTag = true;
        // Two different genres give the pane two rows to aim at, and the last test needs both: it
        // moves One from Rock to Jazz, a row that exists because of Two.
        for (const auto& [pszName, pszGenre] : {std::pair{u"One", u"Rock"}, std::pair{u"Two", u"Jazz"}}) {
            AddSong(pszName, u"Band", u"Album");
            CMediaFile* pRecord = GetHVDB()->GetFileMap()->FindFileByFilename(CWString(u"/music/") + pszName,
                                                                              kSavedInLibrary);
            ASSERT_NE(nullptr, pRecord);
            pRecord->SetString(u"Genre", pszGenre, false);
        }
        fs::create_directories(Outside());
        // The two songs carry an artist that no library song has, so finding Outsider in a record
        // later shows that the file's own tags were read. Each temporary stream closes at the end
        // of its statement, so the files are complete before a test drops them.
        std::ofstream(Outside() / "first.mp3", std::ios::binary) << TaggedMp3Bytes("First", "Outsider", "Found");
        std::ofstream(Outside() / "second.flac", std::ios::binary) << TaggedFlacBytes("Second", "Outsider", "Found");
        std::ofstream(Outside() / "notes.txt") << "not a song\n";
    }
    void TearDown() override
    {
        CLibraryViewTest::TearDown();
        CHVToolsCore::SetToolCreator(EHVTool::DragDropHelper, {});
        CHVToolsCore::SetToolCreator(EHVTool::Clipboard, {});
        CProcessInfo::Instance().SetMainThreadId(m_nOldMainThread);
        // The handler that the "New" row test installs captures locals of its loop by reference,
        // so it must not be called after that test; empty dialogs take its place.
        SetPaneTaggingDialogs({});
    }
    fs::path Outside() const { return HomePath() / "outside"; }
    CWString PathOf(const char* pszFile) const { return CWString::FromUtf8((Outside() / pszFile).string()); }
    // Gives null while the file is not in the library, which is how the tests tell a refused or
    // cancelled drop from an import.
    CMediaFile* LibraryRecord(const char* pszFile) const
    {
        return GetHVDB()->GetFileMap()->FindFileByFilename(PathOf(pszFile), kSavedInLibrary);
    }
    // Opens the file anew with TagLib, so it sees what is on disk whatever the library record
    // says. The "(unread)" text keeps a file that could not be parsed apart from one whose genre
    // is empty.
    std::string TagGenre(const char* pszFile) const
    {
        const TagLib::FileRef file((Outside() / pszFile).c_str());
        return file.isNull() || !file.tag() ? std::string("(unread)") : file.tag()->genre().to8Bit(true);
    }

    // The genre pane of the scheme's panes mode.
    CCategoryPaneWnd* ShowGenrePane(CPanesWnd*& pPanes)
    {
        CLibraryView* pView = ShowScheme(AddScheme(u"Genres", {u"Genre"}));
        if (!pView || !pView->GetLayout()->GetPanes())
            return nullptr;
        pPanes = dynamic_cast<CPanesWnd*>(
            VXWndRef::FromHwnd(pView->GetLayout()->GetPanes()->GetPanesWindow()).GetRegisteredWnd());
        // Genre is the scheme's single field, so its pane is the one at index 0. A window of
        // another type gives null through the cast, and the tests assert on that.
        return pPanes ? dynamic_cast<CCategoryPaneWnd*>(pPanes->GetPane(0)) : nullptr;
    }
    // Matches the whole row text exactly and returns the first such row, or null when the walk
    // ends without one.
    static VXViewItem* Find(CCategoryPaneWnd& pane, const char16_t* pszText)
    {
        for (VXViewItem* pItem = pane.GetFirstItem(); pItem; pItem = pane.NextItem(pItem, 1, 0))
            if (pItem->m_strText == pszText)
                return pItem;
        return nullptr;
    }
    // The point is in the pane's client coordinates: DropOn converts it to the screen, while the
    // last test hands it to Drop as it is. A row from 40 to 60 gives y = 50.
    static POINT RowCentre(CCategoryPaneWnd& pane, VXViewItem* pItem)
    {
        const VXItemRect rc = pane.GetItemRect(pItem, 1, 1, 0);
        return POINT{static_cast<LONG>((rc.left + rc.right) / 2), static_cast<LONG>((rc.top + rc.bottom) / 2)};
    }
    // The file manager's drop of the three files on the row, as the display hands it over.
    void DropOn(CCategoryPaneWnd& pane, VXViewItem* pItem)
    {
        POINT pt = RowCentre(pane, pItem);
        ::ClientToScreen(pane.GetHwnd(), &pt);
        // The drop carries a screen point and no window, so the row has to be visible and
        // uncovered for the pane to be hit. ASSERT_EQ is usable here because DropOn returns void.
        ASSERT_EQ(pane.GetHwnd(), ::WindowFromPoint(pt)) << "the row is not on the screen";
        SDesktopDrop drop;
        drop.ptScreen = pt;
        drop.aFiles = {PathOf("first.mp3"), PathOf("second.flac"), PathOf("notes.txt")};
        DropFromDesktop(drop);
        // Messages are run before returning, so that callers can check the library straight after
        // the drop.
        Pump();
    }

    DWORD m_nOldMainThread = 0;
};

TEST_F(TagAndImportTest, FilesDroppedFromOutsideOnAValueAreImportedWithItInTaggingModeOnly)
{
    CPanesWnd* pPanes = nullptr;
    CCategoryPaneWnd* pGenre = ShowGenrePane(pPanes);
    ASSERT_NE(nullptr, pGenre);
    VXViewItem* pRock = Find(*pGenre, u"Rock");
    ASSERT_NE(nullptr, pRock);

    // The same drop is made twice, before and after tagging mode is switched on, so the mode is
    // the one thing that can explain the different outcome.
    DropOn(*pGenre, pRock);
    EXPECT_EQ(nullptr, LibraryRecord("first.mp3")) << "outside tagging mode a pane takes no drop";

    pPanes->SetTaggingMode(true);
    DropOn(*pGenre, pRock);
    for (const char* pszFile : {"first.mp3", "second.flac"}) {
        SCOPED_TRACE(pszFile);
        CMediaFile* pRecord = LibraryRecord(pszFile);
        ASSERT_NE(nullptr, pRecord) << "not imported";
        EXPECT_EQ(u"Rock", pRecord->GetString(u"Genre"));
        EXPECT_EQ(u"Outsider", pRecord->GetString(u"Artist")) << "its own tags were read";
    }
    EXPECT_EQ(nullptr, LibraryRecord("notes.txt")) << "only media files are imported";
    // Tag writes may still be pending after the import, so they are flushed before TagGenre reads
    // the files. The main thread id set in SetUp is what lets this wait for the writing thread.
    ASSERT_TRUE(GetHVDB()->GetFileMap()->FlushPendingTagWrites(true, 1));
    EXPECT_EQ("Rock", TagGenre("first.mp3"));
    EXPECT_EQ("Rock", TagGenre("second.flac"));
    EXPECT_EQ(u"Rock", GetHVDB()->GetFileMap()->FindFileByFilename(u"/music/One", kSavedInLibrary)->GetString(u"Genre"))
        << "the library's own files keep their value";
}

TEST_F(TagAndImportTest, ADropOnTheNewRowAsksForTheValueBeforeAnythingIsImported)
{
    CPanesWnd* pPanes = nullptr;
    CCategoryPaneWnd* pGenre = ShowGenrePane(pPanes);
    ASSERT_NE(nullptr, pGenre);
    pPanes->SetTaggingMode(true);
    pPanes->SetTaggingConfirmed(true);
    // The "New" row shows while files of the list are to be tagged.
    pPanes->SetViewSelection(std::make_unique<CMediaInfoArray>(CMediaInfoArray::ConstructFromFile(
        GetHVDB()->GetFileMap()->FindFileByFilename(u"/music/One", kSavedInLibrary))));
    Pump();

    struct SCase {
        const char* pszName;
        bool bAnswer;
    };
    // The cancelled case has to come first: it needs a library without first.mp3, and so does the
    // check made while the question is open. After the answered case the file is in the library
    // and both would fail.
    for (const SCase& c : {SCase{"cancelled", false}, SCase{"answered", true}}) {
        SCOPED_TRACE(c.pszName);
        int nAsked = 0;
        bool bImportedWhenAsked = false;
        // The handler fills in Blues in both cases, so the return value alone decides between
        // cancel and import. It also looks up the record at the moment of asking, which is the
        // only time the order of question and import can be observed.
        SetPaneTaggingDialogs({nullptr, [&](HWND, HVDB*, const CWString&, CWString& strValue) {
                                   ++nAsked;
                                   bImportedWhenAsked = LibraryRecord("first.mp3") != nullptr;
                                   strValue = u"Blues";
                                   return c.bAnswer;
                               }});
        // The row is looked up again in each round, so no item pointer is carried over a drop that
        // may change the pane's rows.
        VXViewItem* pNew = Find(*pGenre, u"New Genre");
        ASSERT_NE(nullptr, pNew);
        DropOn(*pGenre, pNew);
        // Three files are dropped together, yet the value is asked for once.
        EXPECT_EQ(1, nAsked);
        EXPECT_FALSE(bImportedWhenAsked) << "the files were read before the value was known";
        CMediaFile* pRecord = LibraryRecord("first.mp3");
        if (!c.bAnswer) {
            EXPECT_EQ(nullptr, pRecord) << "a cancelled drop imports nothing";
            continue;
        }
        ASSERT_NE(nullptr, pRecord);
        EXPECT_EQ(u"Blues", pRecord->GetString(u"Genre"));
    }
}

TEST_F(TagAndImportTest, LibraryFilesDraggedOnAValueGetIt)
{
    CPanesWnd* pPanes = nullptr;
    CCategoryPaneWnd* pGenre = ShowGenrePane(pPanes);
    ASSERT_NE(nullptr, pGenre);
    pPanes->SetTaggingMode(true);
    CMediaFile* pOne = GetHVDB()->GetFileMap()->FindFileByFilename(u"/music/One", kSavedInLibrary);
    ASSERT_NE(nullptr, pOne);
    // The file list's drag fills the payload before the drop.
    CDragDropHelper* pPayload = GetDragPayload();
    ASSERT_NE(nullptr, pPayload);
    // The pane's Drop receives only a null pointer and a point here, so the files have to be in
    // the shared payload before it is called.
    pPayload->SetFiles(CMediaInfoArray::ConstructFromFile(pOne), 0, nullptr);
    EXPECT_EQ(1, pGenre->Drop(nullptr, RowCentre(*pGenre, Find(*pGenre, u"Jazz"))));
    EXPECT_EQ(u"Jazz", pOne->GetString(u"Genre"));
}

} // namespace
} // namespace panes_test
