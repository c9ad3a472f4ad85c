#pragma once
// The fixture of the thumbnail worker tests: a library with the fields thumbnails need,
// records of a media type, pictures drawn with the image module, fake worker scripts, and a
// pump for the notifications worker threads post to this (UI) thread.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>

#include "library/media/ThumbnailCacheInfo.h"
#include "library/support/LibraryTest.h"
#include "platform/window/Message.h"
#include "system/threads/ThreadNotificationWindow.h"
#include "system/threads/ThreadTestSupport.h"
#include "system/tools/Image.h"

class CThumbnailWorkerTest : public CLibraryTest {
public:
    static CWString ToText(const std::filesystem::path& path) { return CWString::FromUtf8(path.string()); }

    // False when the image module is missing.
    static bool WriteJpeg(const std::filesystem::path& path, int nWidth = 120, int nHeight = 90)
    {
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        return spImage && spImage->CreateBlank(nWidth, nHeight, 0x3060C0, 255) &&
               spImage->SaveJpeg(ToText(path).GetString(), 90);
    }

protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        AddCommonFields();
        AddField(u"Media Type");
        for (const char16_t* pszName :
             {u"Width", u"Height", u"Thumbnail Info", u"Thumbnail Info (Local)", u"Thumbnail Offset Small",
              u"Thumbnail Offset Medium", u"Thumbnail Offset Large"})
            AddField(pszName, TypeInteger);
        Db().RefreshFieldRefs();
        CThreadNotificationWindow::EnsureCreated();
    }

    void TearDown() override
    {
        PumpAll();
        CLibraryTest::TearDown();
    }

    CMediaFile* MakeFile(const CWString& strMediaType, const CWString& strFilename, int nWidth = 0, int nHeight = 0)
    {
        CMediaFile* pFile = AddRecord();
        pFile->SetString(u"Media Type", strMediaType, false);
        pFile->SetString(u"Filename", strFilename, false);
        if (nWidth > 0)
            pFile->SetInt64(u"Width", nWidth, false);
        if (nHeight > 0)
            pFile->SetInt64(u"Height", nHeight, false);
        return pFile;
    }

    std::filesystem::path TempPath(const std::string& strName) const { return HomePath() / strName; }

    // A shell script the library runs in place of the worker program.
    static void WriteScript(const std::filesystem::path& path, const std::string& strBody)
    {
        std::ofstream(path) << "#!/bin/sh\n" << strBody;
        ::chmod(path.c_str(), 0755);
    }

    static bool HasThumbnails(CMediaFile* pFile)
    {
        return pFile->GetThumbnailOffset(u"Thumbnail Offset Small") != 0 &&
               pFile->GetThumbnailOffset(u"Thumbnail Offset Large") != 0;
    }

    // (state, attempts) of the record's thumbnail bookkeeping.
    static std::pair<int, int> ThumbnailState(CMediaFile* pFile)
    {
        const int64_t nLocal = pFile->GetInt64(u"Thumbnail Info (Local)");
        return {static_cast<int>((nLocal >> 8) & 0xFF), static_cast<int>((nLocal >> 16) & 0xFF)};
    }

    static void PumpAll()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
    }

    static bool PumpUntil(const std::function<bool()>& pred)
    {
        return thread_test::Eventually([&] {
            PumpAll();
            return pred();
        });
    }
};
