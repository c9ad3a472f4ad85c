// Scrolling the library file list's thumbnail view over HALVORA_BENCH_RECORDS pictures
// (100,000 by default) whose thumbnails are built: the cache answers every file at once with
// its decoded picture. One iteration scrolls one page down and paints the frame (tiles bound
// to the rows in view, each drawing its picture, caption and overlay).
// Goal: under 16 ms per frame.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "core/ScopedLock.h"
#include "library/fields/FieldArray.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "platform/controls/CommonControls.h"
#include "platform/window/Message.h"
#include "platform/window/Paint.h"
#include "support/BenchSupport.h"
#include "system/tools/Image.h"
#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/filelist/FileListModes.h"
#include "ui/framework/filelist/FileListServices.h"

namespace {

// Measures what one page of scrolling costs in the thumbnail view, with picture decoding left out.
// A stub view answers the list's property questions and a stub service hands out ready pictures by
// file key. Both are in place before the files go in, so the list lays itself out as thumbnails
// from the start. The timed loop moves the scroll position and forces a paint. Teardown runs from
// the list to its host window, then the service registration, then the library.
const int kThumbnailScrollBenchFiles = BenchRecordCount();

// The view's properties: thumbnail mode, 160 pixels wide, two caption lines.
class CThumbnailScrollBenchView : public IFileListView {
public:
    // The key is ignored, so every list asking this view gets the same answers. A name not handled
    // here gives an empty string.
    CWString GetProperty(const CWString& /*strKey*/, const CWString& strName) override
    {
        if (strName == u"List Mode")
            return u"2";
        if (strName == u"Thumbnail Size X")
            return u"160";
        if (strName == u"Thumbnail Size Y")
            return u"0";
        if (strName == u"Thumbnail Spacing X" || strName == u"Thumbnail Spacing Y")
            return u"8";
        if (strName == u"Thumbnail Text")
            return u"[Name]\n[Artist]";
        return {};
    }
};

// Built thumbnails: a handful of decoded pictures, handed out by file key.
class CThumbnailScrollBenchServices : public IFileListModeServices {
public:
    CThumbnailScrollBenchServices()
    {
        // The pictures differ in height and colour: the first is 160 x 106, the last 160 x 121.
        // Red runs from 40 to 190 and blue from 160 down to 85, so both stay within a byte.
        for (int i = 0; i < 16; ++i) {
            std::unique_ptr<CVXImage> spImage = CreateVXImage();
            // A picture that can't be created is skipped, so the array may hold fewer than 16, or
            // none.
            if (!spImage || !spImage->CreateBlank(160, 106 + i, RGB(40 + i * 10, 90, 160 - i * 5), 255))
                continue;
            m_aspPictures.push_back(std::move(spImage));
        }
    }
    CVXImage* GetThumbnailImage(CZNFileListCtrl& /*list*/, int nFileKey, int /*nUpdateKey*/, SIZE /*size*/,
                                bool& bReady) override
    {
        // The emptiness test also guards the modulo below against dividing by zero. With 16
        // pictures, key 35 gets picture 3 (35 % 16). The pointer is only lent: m_aspPictures keeps
        // ownership, so this object must outlive the list's painting.
        bReady = !m_aspPictures.empty();
        return m_aspPictures.empty() ? nullptr
                                     : m_aspPictures[static_cast<size_t>(nFileKey) % m_aspPictures.size()].get();
    }
    bool GetCachedThumbnailSize(CZNFileListCtrl& /*list*/, int /*nFileKey*/, SIZE& size) override
    {
        // One fixed size for every file, whichever picture its key maps to.
        size = SIZE{160, 120};
        return true;
    }
    bool HasPictures() const { return !m_aspPictures.empty(); }

private:
    std::vector<std::unique_ptr<CVXImage>> m_aspPictures;
};

class CThumbnailScrollBenchHost : public VXSkinWnd {};

void BM_ThumbnailViewScrollOnePagePerFrame(benchmark::State& state)
{
    CBenchFolder folder("halvora-thumbnail-scroll-bench", true);
    auto spLibrary = std::make_unique<HVDB>(u"Thumbnail Bench", CWString::FromUtf8(folder.GetPath().string() + "/"));
    if (!spLibrary->Load()) {
        state.SkipWithError("no library");
        return;
    }
    {
        // The block ends the lock's scope once the library is filled, before any window or list
        // exists.
        CFieldArray* pFields = spLibrary->GetFieldArray();
        CLibraryField* pMediaType = pFields->FindField(u"Media Type");
        CLibraryField* pName = pFields->FindField(u"Name");
        CLibraryField* pArtist = pFields->FindField(u"Artist");
        CScopedLock lock(spLibrary->GetLock());
        CMediaFileMap* pMap = spLibrary->GetFileMap();
        for (int i = 0; i < kThumbnailScrollBenchFiles; ++i) {
            CMediaFile* pFile = pMap->CreateFile(kSourceLibrary, kSavedInLibrary);
            pFile->SetFieldValue(pMediaType, u"Image", false);
            pFile->SetFieldValue(pName, CWString::FormatNew(u"Picture %d", i), false);
            pFile->SetFieldValue(pArtist, CWString::FormatNew(u"Camera %d", i % 40), false);
        }
    }
    CThumbnailScrollBenchServices services;
    // Checked before the services are registered, so this exit has no registration to undo.
    if (!services.HasPictures()) {
        state.SkipWithError("no image module");
        return;
    }
    // Registers the address of a local object, so each return after this point must first set the
    // services back to null.
    SetFileListModeServices(&services);
    RegisterStandardControls();
    // Declared outside the block below so that it outlives the list it is attached to.
    CThumbnailScrollBenchView view;
    {
        CThumbnailScrollBenchHost host;
        if (!VXWnd::Create(&host, 0, u"Halvora Thumbnail Bench", u"", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                           nullptr, true, true, VXRect(0, 0, 1280, 800), VXWndRef())) {
            state.SkipWithError("no window");
            SetFileListModeServices(nullptr);
            return;
        }
        auto spList = MakeVXWnd<CZNFileListCtrl>(spLibrary.get());
        spList->Create(VXWndRef::FromWnd(&host), VXRect(0, 0, 1280, 800));
        spList->AttachView(&view);
        CMediaInfoArray files(spLibrary.get());
        CMediaInfoArray::FillFromFileMap(files, spLibrary->GetFileMap(), kSavedInLibrary);
        spList->StartFileInsertion(true);
        for (int i = 0; i < files.GetCount(); ++i)
            spList->InsertFileKey(files.GetKeyAt(i));
        spList->FinishFileInsertion(false, -1, nullptr, nullptr, -1);
        ::UpdateWindow(spList->GetHwnd());

        // One page is the height of the items area, taken once because the window keeps its size
        // during the run.
        const int64_t nPage = spList->GetItemsArea().Height();
        int64_t y = 0;
        for (auto _ : state) {
            y += nPage;
            // Past the end, the scroll starts again at the top. With a page of 800 and a maximum
            // of 2000, the positions are 800, 1600, 0, 800 and so on.
            if (y > spList->GetMaxScrollY())
                y = 0;
            // Scrolling alone might leave painting for later. Invalidating the whole window and
            // calling UpdateWindow makes the paint happen at once, inside the timed pass.
            spList->SetScrollPosition(0, y);
            ::InvalidateRect(spList->GetHwnd(), nullptr, FALSE);
            ::UpdateWindow(spList->GetHwnd());
        }
        // The counters ask the list itself, so they must be read before it is released.
        state.counters["files"] = spList->GetItemCount();
        state.counters["tiles bound"] = spList->GetBoundPresenterCount();
        state.counters["tiles pooled"] = spList->GetBoundPresenterCount() + spList->GetFreePresenterCount();
        // The list is a child of the host and goes first; the library it was made with is released
        // only after both are gone.
        spList.reset();
        host.Destroy();
    }
    SetFileListModeServices(nullptr);
    spLibrary.reset();
}
BENCHMARK(BM_ThumbnailViewScrollOnePagePerFrame)->Unit(benchmark::kMillisecond);

} // namespace
