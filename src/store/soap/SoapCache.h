#pragma once
// CSoapCache: the answers of one service client kept on disk, one file per distinct request:
// folder + "Soap Cache (0x" + 16 upper-case hex digits + ").xml", the digits the CRC-64 of the
// endpoint and then the request body, each as UTF-16LE units with the terminating zero. A file
// older than the maximum age (by its modification time against CClock) is deleted when it is
// looked up or purged; a maximum of 0 or less keeps files for ever.
// Thread: any; calls of one client share the folder, every write is a temporary file renamed.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/WString.h"

class CSoapCall;

class CSoapCache {
public:
    CSoapCache(const CWString& strFolder, int nMaxAgeSeconds);

    const CWString& GetFolder() const { return m_strFolder; }
    int GetMaxAgeSeconds() const { return m_nMaxAgeSeconds; }
    bool GetStoreResponses() const { return m_bStoreResponses; }
    void SetStoreResponses(bool bStore) { m_bStoreResponses = bStore; }

    // The file that holds the answer to the call; empty when the folder is empty.
    CWString GetKeyPath(const CSoapCall& call) const;
    // 1 with the answer's UTF-8 bytes when a fresh file holds it; 0 otherwise (a stale file is
    // deleted).
    [[nodiscard]] int Lookup(const CSoapCall& call, std::string& strAnswer) const;
    // Writes an accepted answer's UTF-8 bytes (when answers are stored); false when it could not
    // be written.
    bool Store(const CSoapCall& call, std::string_view svAnswer) const;
    // Deletes the call's file.
    void Remove(const CSoapCall& call) const;
    // True when a file of that modification time (seconds since 1970) is past the age limit.
    bool IsStale(int64_t nModifiedSeconds) const;

private:
    CWString m_strFolder;
    int m_nMaxAgeSeconds;
    bool m_bStoreResponses = false;
};

// The cache key: CRC-64 of the address, then of the request body (UTF-16LE, zero included).
uint64_t SoapCacheKey(const CWString& strUrl, const CWString& strRequestText);
// "Soap Cache (0x%016X).xml".
CWString SoapCacheFileName(uint64_t nKey);
// Deletes the folder's "*.xml" files past the age limit; returns how many went.
int PurgeSoapCache(const CSoapCache& cache);
