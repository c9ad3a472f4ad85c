// The file list's cells: one page of a details view painted per frame, scrolling a page
// each frame, with a column of custom cells (a property bag with a picture that is missing,
// a progress bar and a link) beside the plain text columns and a rating column.
// Goal: a frame under 16 ms; a missing picture costs nothing after its first paint.

#include <benchmark/benchmark.h>

#include <memory>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/CommonControls.h"
#include "platform/window/Keyboard.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "platform/window/Window.h"
#include "support/BenchSupport.h"
#include "system/xml/XmlPropertyHolder.h"
#include "ui/framework/filelist/FileListCells.h"
#include "ui/framework/filelist/FileListColumnTypes.h"
#include "ui/framework/filelist/FileListCtrl.h"

namespace {

constexpr int kCellsBenchFiles = 20000;

// Every cell of the column is the same custom cell.
class CCellsBenchColumn : public CListCellColumn {
public:
    CCellsBenchColumn(HVDB* pDatabase, const CWString& strText) : CListCellColumn(pDatabase), m_strText(strText)
    {
        m_strName = u"Custom";
    }
    void GetSortText(CWString& strOut, CMediaFile*, const SMediaInfoEntry*, int) override { strOut = m_strText; }
    CWString GetKindName() const override { return u"Custom"; }
    std::unique_ptr<CFileColumn> Clone() const override
    {
        return std::make_unique<CCellsBenchColumn>(m_pDatabase, m_strText);
    }

private:
    CWString m_strText;
};

class CCellsBenchHost : public VXSkinWnd {};

struct SCellsBench {
    CBenchFolder folder{"halvora-cells-bench", true};
    std::unique_ptr<HVDB> spLibrary;
    CCellsBenchHost host;
    VXWndPtr<CZNFileListCtrl> spList;

    bool Create(bool bCustomColumn)
    {
        spLibrary = std::make_unique<HVDB>(u"Cells Bench", CWString::FromUtf8(folder.GetPath().string() + "/"));
        if (!spLibrary->Load())
            return false;
        spLibrary->SetColumnFactory(std::make_unique<CListColumnFactory>(spLibrary.get()));
        {
            CLibraryField* pName = spLibrary->GetFieldArray()->FindField(u"Name");
            CLibraryField* pArtist = spLibrary->GetFieldArray()->FindField(u"Artist");
            CScopedLock lock(spLibrary->GetLock());
            for (int i = 0; i < kCellsBenchFiles; ++i) {
                CMediaFile* pFile = spLibrary->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
                pFile->SetFieldValue(pName, CWString::FormatNew(u"Song %d", i), false);
                pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Artist %d", i % 300), false);
            }
        }
        RegisterStandardControls();
        if (!VXWnd::Create(&host, 0, u"Halvora Cells Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, nullptr,
                           true, true, VXRect(0, 0, 1280, 800), VXWndRef()))
            return false;
        spList = MakeVXWnd<CZNFileListCtrl>(spLibrary.get());
        if (!spList->Create(VXWndRef::FromWnd(&host), VXRect(0, 0, 1280, 800)))
            return false;
        CFileColumnArray columns(spLibrary.get());
        for (const char16_t* szName : {u"Name", u"Artist", u"Rating"})
            columns.InsertColumn(-1, spLibrary->GetColumnFactory()->CreateFieldColumn(szName), false);
        spList->SetColumnSource(&columns);
        CMediaInfoArray files(spLibrary.get());
        CMediaInfoArray::FillFromFileMap(files, spLibrary->GetFileMap(), kSavedInLibrary);
        spList->StartFileInsertion(true);
        for (int i = 0; i < files.GetCount(); ++i)
            spList->InsertFileKey(files.GetKeyAt(i));
        spList->FinishFileInsertion(false, -1, nullptr, nullptr, kFileListAutosizeDefault);
        if (!bCustomColumn)
            return true;
        CXmlPropertyHolder bag;
        bag.SetString(u"Text", u"Custom");
        bag.SetString(u"Text Link", u"1");
        bag.SetString(u"ProgressPercentage", u"40");
        bag.SetString(u"ImageFilename", CWString::FromUtf8((folder.GetPath() / "missing.png").string()));
        bag.SetString(u"ImageCount", u"3");
        spList->InsertColumnByName(std::make_unique<CCellsBenchColumn>(spLibrary.get(), bag.ToXml()), 160, 0, -1, -1);
        return true;
    }
    ~SCellsBench()
    {
        spList.reset();
        host.Destroy();
        spLibrary.reset();
    }
};

// Pages down through the list, one paint per page; range(0) 1 with the custom cells, 0
// without them (the plain list's share of a frame).
void BM_FileListCellsPagePaint(benchmark::State& state)
{
    SCellsBench bench;
    if (!bench.Create(state.range(0) != 0)) {
        state.SkipWithError("no window");
        return;
    }
    const HWND hList = bench.spList->GetHwnd();
    const int nLoadsBefore = CFileListCells::GetPictureLoadCount();
    int nFrames = 0;
    for (auto _ : state) {
        ::SendMessageW(hList, WM_KEYDOWN, VK_NEXT, 0);
        ::InvalidateRect(hList, nullptr, FALSE);
        UpdateWindow(hList);
        ++nFrames;
    }
    state.counters["frames"] = nFrames;
    state.counters["picture reads"] = CFileListCells::GetPictureLoadCount() - nLoadsBefore;
}
BENCHMARK(BM_FileListCellsPagePaint)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

} // namespace
