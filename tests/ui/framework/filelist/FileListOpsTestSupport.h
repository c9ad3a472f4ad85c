#pragma once
// Shared by the tests of the file list's commands, view state and file operations: a file
// list over a generated library in a visible kit window, attached to a test view, with a
// recording file command executor and services whose answers a test sets.

#include <memory>
#include <string>
#include <vector>

#include "../KitTestSupport.h"
#include "FileListTestSupport.h"
#include "library/search/SortInfo.h"
#include "platform/window/Monitors.h"
#include "platform/window/Paint.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListOpsServices.h"

namespace fileops_test {

struct SExecutedAction {
    std::vector<int> anKeys;
    int nCurrent;
    int nAction;
    CPlayerZone* pZone;
};

// The file command executor: records what it is asked to run.
class CFileOpsTestExecutor : public IFileListServices {
public:
    int ExecuteFileAction(const CMediaInfoArray& files, int nAction, int /*nActionIndex*/, int /*nFlags*/,
                          CPlayerZone* pZone) override
    {
        SExecutedAction action{{}, files.GetCurrent(), nAction, pZone};
        for (int i = 0; i < files.GetCount(); ++i)
            action.anKeys.push_back(files.GetKeyAt(i));
        m_aActions.push_back(action);
        return 1;
    }
    std::vector<SExecutedAction> m_aActions;
};

class CFileOpsTestServices : public IFileListOpsServices {
public:
    int GetDoubleClickAction(CZNFileListCtrl& /*list*/) override { return m_nDoubleClickAction; }
    bool DoesHistoryAskRestore(HWND /*hList*/) override { return m_bHistoryRestores; }
    CMediaFile* GetNowPlayingFile(CPlayerZone* /*pZone*/) override { return m_pPlaying; }
    DeleteFilesDialog GetDeleteFilesDialog() override
    {
        return [this](const SDeleteFilesRequest&, SDeleteFilesAnswer& answer) {
            answer.m_nMode = kDeleteFilesLibraryOnly;
            return m_bDeleteConfirmed;
        };
    }
    void ReportErrors(const CWString& /*strCaption*/, const CWStringArray& aErrors) override
    {
        m_nErrors += aErrors.GetCount();
    }
    void OnSelectionChanged(CMediaInfoArray& /*files*/, HWND /*hList*/, const CWString& /*strStatus*/) override
    {
        ++m_nSelectionNotices;
    }
    bool IsStatusShown(HWND /*hList*/) override { return m_bStatusShown; }
    // The names of the files whose status was told anew, one text a report.
    void OnStatusChanged(CMediaInfoArray& files, HWND /*hList*/, const CWString& /*strStatus*/) override
    {
        CWString strNames;
        for (int i = 0; i < files.GetCount(); ++i)
            strNames += (i ? u";" : u"") + files.GetFieldByNameAt(i, u"Name");
        m_astrStatusFiles.push_back(strNames.ToUtf8());
    }

    int m_nDoubleClickAction = 1;
    bool m_bHistoryRestores = false;
    CMediaFile* m_pPlaying = nullptr;
    bool m_bDeleteConfirmed = true;
    int m_nErrors = 0;
    int m_nSelectionNotices = 0;
    bool m_bStatusShown = false;
    std::vector<std::string> m_astrStatusFiles;
};

// A view that takes drops.
class CFileOpsTestView : public filelist_test::CFileListTestView {
public:
    using CFileListTestView::CFileListTestView;
    bool CanDrop() const override { return true; }
    bool GetColumns(CFileColumnArray& columns, const CWString& /*strKey*/) override
    {
        columns.RemoveAllColumns();
        CFileColumnFactory* pFactory = columns.GetDatabase()->GetColumnFactory();
        for (const char16_t* pszName : {u"Name", u"Artist"})
            columns.InsertColumn(-1, pFactory->CreateFieldColumn(pszName), false);
        columns.InsertColumn(-1, pFactory->CreateSequenceColumn(), false);
        return true;
    }
    int DropFiles(const CMediaInfoArray& files, int nRow, DWORD nEffect) override
    {
        m_anDropRows.push_back(nRow);
        m_anDropEffects.push_back(nEffect);
        m_nDroppedFiles += files.GetCount();
        return m_nDropAnswer;
    }
    CWString GetPlainProperty(const CWString& strName) override
    {
        auto it = m_mapPlain.find(strName.ToUtf8());
        return it == m_mapPlain.end() ? CWString() : it->second;
    }
    void RemovePlainProperty(const CWString& strName) override { m_mapPlain.erase(strName.ToUtf8()); }

    std::vector<int> m_anDropRows;
    std::vector<DWORD> m_anDropEffects;
    int m_nDroppedFiles = 0;
    int m_nDropAnswer = 1;
    std::map<std::string, CWString> m_mapPlain;
};

class CFileOpsListFixture : public kit_test::CKitTest {
protected:
    void SetUp() override
    {
        kit_test::CKitTest::SetUp();
        m_spLibrary = std::make_unique<filelist_test::CFileListTestLibrary>(HomePath());
        m_spLibrary->AddFiles(240);
        m_spView = std::make_unique<CFileOpsTestView>(&Library());
        m_spView->m_files = m_spLibrary->AllFiles();
        SetFileListServices(&m_executor);
        SetFileListOpsServices(&m_services);
        m_spParent = MakeVXWnd<kit_test::CRecordingWnd>();
        ASSERT_TRUE(CreateTop(m_spParent.get(), VXRect(0, 0, 400, 460)));
    }
    void TearDown() override
    {
        m_spList.reset();
        m_spParent.reset();
        Pump();
        SetFileListOpsServices(nullptr);
        SetFileListServices(nullptr);
        m_spView.reset();
        m_spLibrary.reset();
        kit_test::CKitTest::TearDown();
    }

    HVDB& Library() { return m_spLibrary->Library(); }
    // A new list over the view, filled.
    CZNFileListCtrl& OpenList()
    {
        m_spList.reset();
        Pump();
        m_spList = MakeVXWnd<CZNFileListCtrl>(&Library());
        EXPECT_TRUE(m_spList->Create(VXWndRef::FromWnd(m_spParent.get()), VXRect(0, 0, 380, 440)));
        // The rows are report rows whatever style the creation left behind.
        m_spList->SetListStyle(m_spList->GetListStyle() | LVS_REPORT);
        m_spList->AttachView(m_spView.get());
        m_spList->LoadFiles(0);
        Settle();
        return *m_spList;
    }
    void Settle()
    {
        Pump();
        m_spList->RecalcLayout(0);
        UpdateWindow(m_spList->GetHwnd());
        Pump();
    }
    std::vector<int> SelectedRows() { return m_spList->GetSelectedRows(); }
    void Select(const std::vector<int>& anRows) { m_spList->SelectIndexes(anRows, false); }
    // The client point in the middle of a row.
    POINT RowPoint(int nRow)
    {
        const VXItemRect rc = m_spList->GetItemRect(m_spList->GetItemByIndex(nRow), 1, 1, 0);
        return POINT{static_cast<LONG>(rc.left + 20), static_cast<LONG>((rc.top + rc.bottom) / 2)};
    }
    // The row's activation as a double-click or Enter reports it.
    void ActivateRow(int nRow)
    {
        const POINT pt = RowPoint(nRow);
        m_spList->OnItemActivate(m_spList->GetItemByIndex(nRow), VXPoint(pt.x, pt.y));
    }
    int KeyAt(int nRow) { return m_spList->GetShownFiles().GetKeyAt(nRow); }

    std::unique_ptr<filelist_test::CFileListTestLibrary> m_spLibrary;
    std::unique_ptr<CFileOpsTestView> m_spView;
    CFileOpsTestExecutor m_executor;
    CFileOpsTestServices m_services;
    VXWndPtr<kit_test::CRecordingWnd> m_spParent;
    VXWndPtr<CZNFileListCtrl> m_spList;
};

} // namespace fileops_test
