/*
 * Checks that file list commands reach what lies outside the list: printing, export, the import
 * menu entry, cell editing and the refresh message. The fixture swaps in a recording services
 * object and a fake printer system, so a command runs through the list and ends in fields the test
 * can compare. Print output goes from the preview callback through the job to the printer
 * callback, which keeps the PDF bytes. The printer system and the skin are replaced globally and
 * must be put back after use.
 */
#include <fstream>
#include <iterator>

#include "app/core/Flavor.h"
#include "core/ScopedLock.h"
#include "FileListOpsTestSupport.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/window/Paint.h"
#include "system/tools/Skinning.h"
#include "ui/framework/kit/Menu.h"
#include "ui/framework/lists/PrintJob.h"

namespace {

using fileops_test::CFileOpsListFixture;

// Records what the export, playlist and editor seams were asked.
class CMenuPrintEditServices : public fileops_test::CFileOpsTestServices {
public:
    void ShowExportDialog(CZNFileListCtrl& list, const CWString& strName, intptr_t nParam) override
    {
        m_pExported = &list;
        m_strExportName = strName.ToUtf8();
        m_nExportParam = nParam;
    }
    // Only id 7 has a path, so a test can tell a known playlist from an id such as 9, which gives
    // an empty name.
    CWString GetPlaylistPath(int nId) override { return nId == 7 ? CWString(u"Playlists\\Seven") : CWString(); }
    VXWndPtr<VXEditFrame> StartUniversalEdit(CZNFileListCtrl& list, const CMediaInfoArray& files, CLibraryField* pField,
                                             const CWString& strText) override
    {
        // Cleared first, so the keys belong to the latest edit alone.
        m_anEditKeys.clear();
        for (int i = 0; i < files.GetCount(); ++i)
            m_anEditKeys.push_back(files.GetKeyAt(i));
        m_strEditField = pField ? pField->m_strName.ToUtf8() : std::string();
        m_strEditText = strText.ToUtf8();
        // A real editor window is made with the list as its parent, because the test later asks
        // the list for it through GetEditor.
        auto spEditor = MakeVXWnd<VXEditFrame>(false);
        if (!spEditor->Create(VXWndRef::FromWnd(&list), 0))
            return nullptr;
        spEditor->SetValueText(strText);
        return spEditor;
    }

    CZNFileListCtrl* m_pExported = nullptr;
    std::string m_strExportName;
    // Starts at -1 so that an export with parameter 0 shows up as a real call.
    intptr_t m_nExportParam = -1;
    std::vector<int> m_anEditKeys;
    std::string m_strEditField;
    std::string m_strEditText;
};

class CMenuPrintEditFill : public IHVMenuFill {
public:
    void AddCommand(const CWString& strText, int nCode, intptr_t /*nParam*/) override
    {
        m_anCodes.push_back(nCode);
        m_bEmptyText = strText.IsEmpty();
    }
    void AddFileListItems() override {}
    std::vector<int> m_anCodes;
    bool m_bEmptyText = false;
};

// A skin that draws rating stars in lists.
class CMenuPrintEditStarSkin : public CVXSkinning {
public:
    bool IsActive() const override { return true; }
    std::u16string GetThemeName() const override { return u"Stars"; }
    int GetInt(std::u16string_view, std::u16string_view, int nDefault) const override { return nDefault; }
    // Only the Rating item of the List section exists; every other lookup gives null. Finding that
    // item is what turns cell editing off for star fields.
    const CVXSkinItem* GetItem(std::u16string_view strSection, std::u16string_view strItem) const override
    {
        return strSection == u"List" && strItem == u"Rating" ? &m_item : nullptr;
    }

private:
    class CItem : public CVXSkinItem {
    public:
        int GetStateCount() const override { return 2; }
        SIZE GetSize() const override { return SIZE{16, 16}; }
        bool Draw(HDC, const RECT&, int, int) const override { return true; }
    } m_item;
};

class FileListMenuPrintEditTest : public CFileOpsListFixture {
protected:
    void SetUp() override
    {
        CFileOpsListFixture::SetUp();
        SetFileListOpsServices(&m_menuServices);
        // The preview prints at once; the printer takes the list's PDF, read before the file goes.
        SPrinterSystem printer;
        printer.fnDefaultPrinter = [] { return CWString(u"Fake"); };
        // Gives 1 when the job was paginated and printed, 2 otherwise; a job that fails to
        // paginate is not printed.
        printer.fnPreview = [](CPrintJob& job) { return job.Paginate() && job.Print() ? 1 : 2; };
        // Captures this, so the printer system must be restored before the fixture is destroyed.
        printer.fnPrintOn = [this](const CWString&, const CWString&, const CWString& strPdfPath) {
            std::ifstream pdf(strPdfPath.ToUtf8(), std::ios::binary);
            m_strPrinted.assign(std::istreambuf_iterator<char>(pdf), std::istreambuf_iterator<char>());
            return true;
        };
        m_previousPrinter = SetPrinterSystem(printer);
    }
    void TearDown() override
    {
        SetPrinterSystem(m_previousPrinter);
        CFileOpsListFixture::TearDown();
    }
    int ColumnOf(const char16_t* pszName) { return m_spList->FindColumn(pszName); }

    CMenuPrintEditServices m_menuServices;
    SPrinterSystem m_previousPrinter;
    std::string m_strPrinted;
};

} // namespace

TEST_F(FileListMenuPrintEditTest, PrintAndExportCommandsReachTheirSeams)
{
    CZNFileListCtrl& list = OpenList();
    EXPECT_EQ(1, list.OnCommand(33001, 0));
    // rfind from position 0 is a starts-with check; an empty string fails it too, so a print that
    // never arrived is caught.
    EXPECT_EQ(0u, m_strPrinted.rfind("%PDF-", 0)) << "the list reached the printer as a PDF";
    struct SCase {
        intptr_t nParam;
        const char* szName;
    };
    // No id, an id with a path and an id without one: the export is asked for each time, with the
    // parameter unchanged.
    for (const SCase& c : {SCase{0, ""}, SCase{7, "Playlists\\Seven"}, SCase{9, ""}}) {
        SCOPED_TRACE(c.nParam);
        EXPECT_EQ(1, list.OnCommand(33002, c.nParam));
        EXPECT_EQ(&list, m_menuServices.m_pExported);
        EXPECT_EQ(c.szName, m_menuServices.m_strExportName);
        EXPECT_EQ(c.nParam, m_menuServices.m_nExportParam);
    }
}

TEST_F(FileListMenuPrintEditTest, ImportIsOfferedOnlyForFilesOutsideTheLibrary)
{
    CMediaInfoArray files = m_spLibrary->AllFiles();
    files.Truncate(3);
    VXMenu menu;
    VXMenuLevel* pLevel = menu.SetOwner(VXWndRef::FromWnd(m_spParent.get()), nullptr);
    // With one item already present, a separator raises the count from 1 to 2; the command itself
    // goes to fill, not to the level.
    pLevel->AddItem(1, u"Play");
    CMenuPrintEditFill fill;
    EXPECT_EQ(0, CZNFileListCtrl::AddCommandIfNotInLibrary(files, pLevel, fill, true));
    EXPECT_TRUE(fill.m_anCodes.empty());
    EXPECT_EQ(1, pLevel->GetCount());
    {
        CScopedLock lock(Library().GetLock());
        // One file outside the library among three inside it is enough to bring the command up.
        files.Append(Library().GetFileMap()->CreateFile(kSourceLibrary, 0)->GetKey());
    }
    EXPECT_EQ(1, CZNFileListCtrl::AddCommandIfNotInLibrary(files, pLevel, fill, true));
    EXPECT_EQ(std::vector<int>{26002}, fill.m_anCodes);
    EXPECT_TRUE(fill.m_bEmptyText) << "the command table names it";
    EXPECT_EQ(2, pLevel->GetCount()) << "the separator";
    EXPECT_EQ(1, CZNFileListCtrl::AddCommandIfNotInLibrary(files, nullptr, fill, false));
}

TEST_F(FileListMenuPrintEditTest, CellEditsOpenTheUniversalEditorOverTheEditedFiles)
{
    CZNFileListCtrl& list = OpenList();
    const int nArtist = ColumnOf(u"Artist");
    ASSERT_GE(nArtist, 0);
    list.editable = 1;
    // Rows 2 and 4 are not neighbours, so the keys must come from the selection and not from a
    // range.
    Select({2, 4});
    VXItemList items;
    list.GetSelectedItems(items);
    ASSERT_EQ(1, list.BeginEdit(nArtist, items, 0));
    ASSERT_TRUE(list.GetEditor());
    EXPECT_EQ((std::vector<int>{KeyAt(2), KeyAt(4)}), m_menuServices.m_anEditKeys);
    EXPECT_EQ("Artist", m_menuServices.m_strEditField);
    EXPECT_EQ(list.GetColumnCellText(nArtist, 2).ToUtf8(), m_menuServices.m_strEditText);
}

TEST_F(FileListMenuPrintEditTest, StarRatingsAreNotEditedInCellsUnderASkinThatDrawsThem)
{
    CZNFileListCtrl& list = OpenList();
    CLibraryField* pArtist = Library().GetFieldArray()->FindField(u"Artist");
    ASSERT_TRUE(pArtist);
    const int nArtist = ColumnOf(u"Artist");
    const int nSaved = pArtist->m_nEditType;
    // The field is changed in place and is shared with the library, so the old type is saved and
    // put back below.
    pArtist->m_nEditType = EditFiveStars;
    CMenuPrintEditStarSkin skin;
    EXPECT_EQ(1, list.IsCellEditable({1}, nArtist)) << "no skin";
    CVXSkinning* pOld = SetSkinningForTests(&skin);
    EXPECT_EQ(0, list.IsCellEditable({1}, nArtist));
    pArtist->m_nEditType = nSaved;
    EXPECT_EQ(1, list.IsCellEditable({1}, nArtist)) << "only star fields";
    // The skin is a local object, so the old one must return before the scope ends.
    SetSkinningForTests(pOld);
}

TEST_F(FileListMenuPrintEditTest, TheRefreshMessageRepaintsTheRowsOfItsFile)
{
    CZNFileListCtrl& list = OpenList();
    Settle();
    RECT rcUpdate{};
    // The update region must start empty, or a leftover repaint could pass for the message's
    // effect.
    ASSERT_FALSE(GetUpdateRect(list.GetHwnd(), &rcUpdate, FALSE));
    ::SendMessageW(list.GetHwnd(), kFileListMsgRefreshFile, static_cast<WPARAM>(KeyAt(3)), 0);
    ASSERT_TRUE(GetUpdateRect(list.GetHwnd(), &rcUpdate, FALSE));
    const POINT pt = RowPoint(3);
    EXPECT_TRUE(rcUpdate.top <= pt.y && pt.y < rcUpdate.bottom);
    const POINT ptOther = RowPoint(6);
    EXPECT_FALSE(rcUpdate.top <= ptOther.y && ptOther.y < rcUpdate.bottom) << "only the file's rows";
}
