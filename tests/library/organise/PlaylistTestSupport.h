#pragma once
// Helpers of the playlist tests: a byte builder for hand-made "playlistx.zrd" files, record
// texts of the old forms, and a fixture that records the host callbacks.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <tuple>
#include <vector>

#include "core/WString.h"
#include "library/organise/PlaylistsDB.h"
#include "library/support/LibraryTest.h"

using CPlaylistBytes = std::vector<uint8_t>;

class CPlaylistFileBytes {
public:
    // The container header: signature, version digits, header word 0.
    CPlaylistFileBytes()
    {
        constexpr std::string_view svHeader = "ZND-0018";
        m_aBytes.assign(svHeader.begin(), svHeader.end());
        Int(0);
    }

    CPlaylistFileBytes& Int(int32_t n)
    {
        for (int i = 0; i < 4; ++i)
            m_aBytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(n) >> (8 * i)));
        return *this;
    }
    CPlaylistFileBytes& String(std::u16string_view sv)
    {
        Int(static_cast<int32_t>(sv.size()));
        for (char16_t ch : sv) {
            m_aBytes.push_back(static_cast<uint8_t>(ch & 0xFF));
            m_aBytes.push_back(static_cast<uint8_t>(ch >> 8));
        }
        return *this;
    }
    // The file list form: "MFIA", 2, count, current, keys.
    CPlaylistFileBytes& List(std::initializer_list<int32_t> anKeys, int32_t nCurrent = -1)
    {
        String(u"MFIA").Int(2).Int(static_cast<int32_t>(anKeys.size())).Int(nCurrent);
        for (int32_t nKey : anKeys)
            Int(nKey);
        return *this;
    }
    // Drops the last n bytes (a truncated file).
    CPlaylistFileBytes& Cut(size_t n)
    {
        m_aBytes.resize(m_aBytes.size() - n);
        return *this;
    }

    const CPlaylistBytes& Get() const { return m_aBytes; }
    void WriteTo(const CWString& strPath) const
    {
        std::ofstream file(strPath.ToUtf8(), std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(m_aBytes.data()), std::streamsize(m_aBytes.size()));
    }

private:
    CPlaylistBytes m_aBytes;
};

inline CPlaylistBytes ReadPlaylistFileBytes(const CWString& strPath)
{
    std::ifstream file(strPath.ToUtf8(), std::ios::binary);
    return CPlaylistBytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Counted tokens joined: Tokens({"5", "Name"}) = "(1:5)(4:Name)".
inline CWString Tokens(std::initializer_list<std::u16string_view> asvTokens)
{
    CWString strText;
    for (std::u16string_view sv : asvTokens)
        strText.AppendCountedToken(sv);
    return strText;
}

// (code, value 1, value 2) of every host callback.
using CHostCall = std::tuple<int, intptr_t, intptr_t>;

class CPlaylistTestBase : public CLibraryTest {
protected:
    void SetUp() override
    {
        CLibraryTest::SetUp();
        Db().SetHostCallback(&CPlaylistTestBase::RecordCall, this);
        PLDB().GetItems().SeedRandom(7);
    }

    CPlaylistsExDB& PLDB() { return *Db().GetPLDB(); }
    CWString PlaylistFile() const { return LibraryFolder() + u"playlistx.zrd"; }
    // Notifications (host code 9) with that notification code.
    int CountNotifications(int nNotification, intptr_t nID) const
    {
        int nCount = 0;
        for (const CHostCall& call : m_aCalls)
            nCount += std::get<0>(call) == eHostPostNotification && std::get<1>(call) == nNotification &&
                      std::get<2>(call) == nID;
        return nCount;
    }
    // A fresh library object on the same folder, with the callback again.
    void ReopenLibrary()
    {
        Reopen();
        Db().SetHostCallback(&CPlaylistTestBase::RecordCall, this);
    }

    std::vector<CHostCall> m_aCalls;

private:
    static int64_t RecordCall(void* pContext, int nCode, intptr_t nValue1, intptr_t nValue2)
    {
        static_cast<CPlaylistTestBase*>(pContext)->m_aCalls.emplace_back(nCode, nValue1, nValue2);
        return 0;
    }
};
