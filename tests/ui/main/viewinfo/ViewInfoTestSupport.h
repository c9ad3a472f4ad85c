#pragma once
// Shared by the view-information tests: the current library in the test's home, the plain
// base class registered for the kinds a test needs, and a view info with a saved state.

#include <filesystem>
#include <memory>

#include "library/filelists/MediaInfoArray.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "support/HalvoraTest.h"
#include "ui/main/viewinfo/HVViewInfo.h"
#include "ui/main/viewinfo/ViewInfoState.h"

namespace viewinfo_test {

// A kind with one member of its own that travels in its extra tokens.
class CExtraViewInfo : public CHVViewInfo {
public:
    explicit CExtraViewInfo(int nKind) : CHVViewInfo(nKind) {}
    void SaveExtraText(CWString& strOut) const override { strOut.AppendCountedToken(m_strExtra.View()); }
    CWString m_strExtra;

protected:
    void LoadExtraText(const CWString& strText, int& nPos) override { m_strExtra = strText.ReadCountedToken(nPos); }
};

inline void RegisterPlainKinds(std::initializer_list<int> anKinds)
{
    for (int nKind : anKinds)
        RegisterViewInfoKind(nKind, [](int n) { return std::make_unique<CHVViewInfo>(n); });
}

class CViewInfoTest : public CHalvoraTest {
protected:
    void SetUp() override
    {
        CHalvoraTest::SetUp();
        m_spCore = std::make_unique<CHVDBCore>();
        const std::filesystem::path pathLibrary = HomePath() / "Library";
        std::filesystem::create_directories(pathLibrary);
        ASSERT_EQ(m_spCore->LoadLibrary(u"Main", CWString::FromUtf8(pathLibrary.string() + "/"), false, -1),
                  eLibraryLoaded);
        RegisterPlainKinds({0, 1, 2, 3, 13, 18, 30});
    }
    void TearDown() override
    {
        ResetViewInfoKinds();
        ResetViewInfoWindowMakers();
        SetViewTabEntryProvider(nullptr);
        SetViewInfoNetworkQuery(nullptr);
        m_spCore.reset();
        CHalvoraTest::TearDown();
    }

    static CMediaInfoArray MakeList(int nFirstKey, int nCount)
    {
        CMediaInfoArray files;
        for (int i = 0; i < nCount; ++i)
            files.Append(nFirstKey + i, uint32_t(i + 1));
        return files;
    }

    // A view info with properties, option bits and a saved state of nFiles files.
    static std::unique_ptr<CHVViewInfo> MakeFilled(int nKind, int nFiles)
    {
        auto spViewInfo = std::make_unique<CHVViewInfo>(nKind);
        spViewInfo->SetString(kViewInfoDisplayName, u"Rock (live) ä");
        spViewInfo->SetString(kViewInfoTooltip, u"a:(b)");
        spViewInfo->SetInt(kViewInfoViewKey, 1002);
        spViewInfo->SetOptionBits(0x30);
        CViewInfoState* pState = spViewInfo->GetSavedState(true);
        CMediaInfoArray files = MakeList(100, nFiles);
        files.SetInt(u"Sorted", 1);
        (void)spViewInfo->SaveViewFiles(*pState, &files, 3, 7);
        spViewInfo->GetSavedSelection(*pState).Append(101);
        return spViewInfo;
    }

    std::unique_ptr<CHVDBCore> m_spCore;
};

} // namespace viewinfo_test
