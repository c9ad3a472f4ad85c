/*
 * Builds a small library in the test's home folder and replaces the internet searches with fakes.
 * SetUp loads the library and registers a factory whose objects all share m_services: a test sets
 * the answers there before it runs a tool and reads the recorded calls afterwards. PictureBytes
 * makes real encoded pictures, which WritePicture puts on disk and Serve publishes on the loopback
 * server. The factory refers to the fixture, so TearDown removes it before the library goes.
 * Without the image objects the tests are skipped.
 */
#pragma once
// The cover-art tests' fixture: the library "Test" loaded as the program's current one, songs
// added as records, pictures drawn with the image objects, a loopback server that serves
// them, and a stand-in for the cover-art services that answers with the server's addresses
// and records what it was asked.

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "support/HalvoraTest.h"
#include "support/HttpTestServer.h"
#include "system/modules/FieldNames.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/ToolsModule.h"
#include "tools/coverart/InternetImage.h"

// Kept apart from the fake itself because the factory makes a new fake on each call, while answers
// and records have to last for the whole test. Left at their defaults, the answers are empty.
struct SFakeCoverServices {
    CWString strKordexAnswer;
    CWString strDVDAnswer;
    std::string strGracenoteBytes; // written to the target when not empty
    std::vector<std::pair<CWString, CWString>> aKordexCalls;
    std::vector<CWString> aKordexRequesters;
    std::vector<CWString> aDVDCalls;
    int nGracenoteCalls = 0;
};

class CFakeInternetImage final : public CGetInternetImage {
public:
    explicit CFakeInternetImage(SFakeCoverServices& services) : m_services(services) {}
    // Returns an empty string whether or not it wrote something, so the target file is the sole
    // sign of a picture. With no bytes set, the target is not touched.
    CWString DownloadGracenoteImage(const CWString&, const CWString& strTargetPath, const std::atomic<int>*) override
    {
        ++m_services.nGracenoteCalls;
        if (!m_services.strGracenoteBytes.empty())
            std::ofstream(strTargetPath.ToUtf8(), std::ios::binary) << m_services.strGracenoteBytes;
        return CWString();
    }
    CWString SearchKordex(const CWString& strArtist, const CWString& strAlbum, const CWString& strRequester,
                          const std::atomic<int>*) override
    {
        // Both lists grow by one in each call, so the same index in them belongs to the same
        // search.
        m_services.aKordexCalls.emplace_back(strArtist, strAlbum);
        m_services.aKordexRequesters.push_back(strRequester);
        return m_services.strKordexAnswer;
    }
    CWString SearchDVDTitle(const CWString& strTitle, const std::atomic<int>*) override
    {
        m_services.aDVDCalls.push_back(strTitle);
        return m_services.strDVDAnswer;
    }

private:
    SFakeCoverServices& m_services;
};

class CCoverArtTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        CToolsModule::ResetForTests();
        // The skip comes before the library is loaded. TearDown still runs then, and resetting the
        // empty m_spCore does no harm.
        if (!CreateVXImage())
            GTEST_SKIP() << "the tools module (image objects) is not available";
        std::filesystem::create_directories(HomePath() / "Library");
        m_spCore = std::make_unique<CHVDBCore>();
        ASSERT_EQ(eLibraryLoaded, m_spCore->LoadLibrary(u"Test", Utf(HomePath() / "Library") + u"/", false, -1));
        // Captures the fixture, so it must not outlive it; TearDown sets the factory back to null.
        SetInternetImageFactory([this] { return std::make_unique<CFakeInternetImage>(m_services); });
        SetProductOptions({139});
    }
    void TearDown() override
    {
        SetInternetImageFactory(nullptr);
        m_spCore.reset();
        CToolsModule::ResetForTests();
        CHalvoraTest::TearDown();
    }

    // The product definition with only these options on.
    static void SetProductOptions(std::initializer_list<int> anOptions)
    {
        std::u16string strXml = u"<ProductDefinition version=\"1\"><Options>";
        for (const int nId : anOptions)
            strXml += u"<Option id=\"" + std::u16string(CWString::FormatNew(u"%d", nId).View()) + u"\" value=\"1\"/>";
        strXml += u"</Options></ProductDefinition>";
        if (CProductInfo* pInfo = GetProductInfo())
            (void)pInfo->LoadText(strXml);
    }

    static CWString Utf(const std::filesystem::path& path) { return CWString::FromUtf8(path.string()); }
    // The database belongs to m_spCore and is gone after TearDown.
    HVDB* Library() const { return m_spCore->GetDatabase(); }

    // Creates a record and a file for it in the "media" folder. The file holds just the letters
    // "ID3", so it exists but has neither a usable tag nor audio; the fields are set on the record
    // directly. Names should differ within a test, as a repeated one gives a second record for the
    // same path.
    CMediaFile* AddSong(const std::string& strName, const CWString& strArtist, const CWString& strAlbum,
                        const CWString& strAlbumArtist = CWString())
    {
        const std::filesystem::path path = HomePath() / "media" / (strName + ".mp3");
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << "ID3";
        CMediaFile* pFile = Library()->GetFileMap()->CreateFile(kSourceLibrary, kSavedInLibrary);
        pFile->SetString(kFieldFilename, Utf(path), false);
        pFile->SetString(kFieldMediaType, u"Audio", false);
        pFile->SetString(kFieldName, CWString::FromUtf8(strName), false);
        pFile->SetString(kFieldArtist, strArtist, false);
        pFile->SetString(kFieldAlbum, strAlbum, false);
        pFile->SetString(kFieldAlbumArtist, strAlbumArtist, false);
        return pFile;
    }

    // A one-colour picture's bytes.
    std::string PictureBytes(int nWidth, int nHeight, bool bPng = false, COLORREF crColor = RGB(30, 120, 200))
    {
        const CWString strPath = Utf(HomePath() /
                                     ("picture-" + std::to_string(++m_nPictures) + (bPng ? ".png" : ".jpg")));
        std::unique_ptr<CVXImage> spImage = CreateVXImage();
        EXPECT_TRUE(spImage && spImage->CreateBlank(nWidth, nHeight, crColor, 255));
        EXPECT_TRUE(bPng ? spImage->SavePng(strPath.View()) : spImage->SaveJpeg(strPath.View(), 90));
        std::ifstream file(strPath.ToUtf8(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), {});
    }
    // Writes a JPEG whatever the extension of the path, creates missing folders and returns the
    // path in the form the record fields take.
    CWString WritePicture(const std::filesystem::path& path, int nWidth, int nHeight)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << PictureBytes(nWidth, nHeight);
        return Utf(path);
    }
    // A file the server serves, by its address.
    CWString Serve(const std::string& strName, const std::string& strBytes)
    {
        m_server.AddFile(strName, strBytes);
        return CWString::FromUtf8(m_server.Url("/files/" + strName));
    }

    std::unique_ptr<CHVDBCore> m_spCore;
    SFakeCoverServices m_services;
    CHttpTestServer m_server;
    // Raised before each use, so the first file is "picture-1" and no two pictures of a test share
    // a name.
    int m_nPictures = 0;
};
