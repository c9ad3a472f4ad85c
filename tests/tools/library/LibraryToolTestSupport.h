#pragma once
// The library tools' fixture: the import tests' loaded library with generated tagged files
// imported into it, the boxes the tools show caught and answered by caption, a progress window
// that cancels on request and the view updates counted.

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFileMap.h"
#include "platform/base/ThreadId.h"
#include "system/folders/ProcessInfo.h"
#include "system/modules/IToolsMessageBox.h"
#include "system/tools/MessageBox.h"
#include "tools/import/ImportTestSupport.h"
#include "tools/library/LibraryBatch.h"
#include "tools/library/LibraryToolDialogs.h"
#include "tools/library/ToolProgressFake.h"

class CLibraryToolTest : public CImportTest {
protected:
    struct SBox {
        std::u16string strCaption;
        std::u16string strText;
    };

    void SetUp() override
    {
        CImportTest::SetUp();
        // The tag saver's results come back to this thread.
        m_nOldMainThread = CProcessInfo::Instance().GetMainThreadId();
        CProcessInfo::Instance().SetMainThreadId(GetCurrentThreadId());
        SetMessageBoxResponder([this](const SMessageBoxRequest& request) {
            m_aBoxes.push_back({request.m_strCaption, request.m_strText});
            SMessageBoxAnswer answer = DefaultMessageBoxAnswer(request);
            const auto it = m_mapAnswers.find(request.m_strCaption);
            if (it != m_mapAnswers.end())
                answer.m_nResult = it->second;
            return answer;
        });
        SetLibraryBatchViewUpdater([this](int nParam) { m_aViewUpdates.push_back(nParam); });
        SetLibraryToolProgressMaker(
            [this](HWND, const CWString&) { return std::make_unique<CToolTestProgress>(m_aProgress, m_nCancelAt); });
    }
    void TearDown() override
    {
        SetLibraryToolDialogs({});
        SetLibraryToolProgressMaker(nullptr);
        SetLibraryBatchViewUpdater(nullptr);
        SetMessageBoxResponder(nullptr);
        CImportTest::TearDown();
        CProcessInfo::Instance().SetMainThreadId(m_nOldMainThread);
    }

    std::filesystem::path Music() const { return HomePath() / "Music"; }

    // Generated songs "Song <n>.mp3" (FLAC for every third with bWithFlac) in Music/Album,
    // imported; the list holds them in that order.
    CMediaInfoArray ImportSongs(int nCount, bool bWithFlac = false)
    {
        CWStringArray aPaths;
        for (int i = 0; i < nCount; ++i) {
            const bool bFlac = bWithFlac && i % 3 == 2;
            const std::filesystem::path path = Music() / "Album" /
                                               ("Song " + std::to_string(i) + (bFlac ? ".flac" : ".mp3"));
            Write(path, bFlac ? Flac("Song " + std::to_string(i)) : Mp3("Song " + std::to_string(i)));
            aPaths.Add(Utf(path));
        }
        ImportAndWait(Paths({Music()}));
        CMediaInfoArray files(m_spCore->GetDatabase());
        for (int i = 0; i < aPaths.GetCount(); ++i) {
            CMediaFile* pRecord = Find(std::filesystem::path(aPaths[i].ToUtf8()));
            EXPECT_NE(pRecord, nullptr) << aPaths[i].ToUtf8();
            if (pRecord)
                files.Append(pRecord->GetKey());
        }
        return files;
    }

    CMediaFileMap* FileMap() { return m_spCore->GetDatabase()->GetFileMap(); }

    // The boxes with this caption.
    std::vector<std::u16string> Boxes(const std::u16string& strCaption) const
    {
        std::vector<std::u16string> aTexts;
        for (const SBox& box : m_aBoxes)
            if (box.strCaption == strCaption)
                aTexts.push_back(box.strText);
        return aTexts;
    }

    std::vector<SBox> m_aBoxes;
    // Answers by caption; other boxes give their default.
    std::map<std::u16string, int> m_mapAnswers{{u"Confirm Library Changes", IDYES}, {u"Confirm Tag Removal", IDYES}};
    std::vector<int> m_aViewUpdates;
    std::vector<std::u16string> m_aProgress;
    int m_nCancelAt = -1;
    DWORD m_nOldMainThread = 0;
};
