#pragma once
// The cover-art lookup's result list of one album: CCoverArtCandidate, one image found for
// it (the file's own picture from the library, or a downloaded one), and CCoverArtResults,
// the candidates in their order of arrival with the one selected. The choice rules pick a
// candidate: 0 best result, 1 your library, 2 largest.
// Thread: a list is built by the lookup's driving thread and read by others only through
// CGetCoverArtWorker::GetResults, under the worker's lock.

#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "platform/base/WinTypes.h"
#include "system/modules/IToolsImage.h"

// Rules of CCoverArtResults::Choose, in the chooser's order.
enum ECoverArtChoice : int {
    eChooseBestResult = 0,
    eChooseYourLibrary = 1,
    eChooseLargest = 2,
};

class CCoverArtCandidate {
public:
    // The image is copied; a null or empty one gives a candidate without picture. The local
    // file (a download inside the worker's folder) is deleted with the candidate.
    CCoverArtCandidate(const CWString& strSource, const CWString& strLocalFile, const CVXImage* pImage,
                       bool bFromLibrary, uint64_t nChecksum = 0, int64_t nByteSize = 0);
    ~CCoverArtCandidate();
    CCoverArtCandidate(const CCoverArtCandidate&) = delete;
    CCoverArtCandidate& operator=(const CCoverArtCandidate&) = delete;

    // "Your Library (also on server) - 500 x 500 (48.2 KB)", "No Cover Art", ...
    CWString GetDescription() const;
    // The picture's size; 0 x 0 without one.
    SIZE GetImageSize() const;
    int64_t GetArea() const;
    bool HasPicture() const { return m_spImage && m_spImage->IsValid(); }

    CWString m_strSource;    // the address the image came from; for the library image, its server address
    CWString m_strLocalFile; // the downloaded copy; empty for the library image
    std::unique_ptr<CVXImage> m_spImage;
    bool m_bFromLibrary = false;
    uint32_t m_nChecksumLow = 0; // the library picture's CRC-64, for the server's "/high-low." names
    uint32_t m_nChecksumHigh = 0;
    bool m_bServerFirst = false; // the server listed the library image first
    int64_t m_nByteSize = 0;     // the picture file's size; 0 when unknown
};

class CCoverArtResults {
public:
    int GetCount() const { return static_cast<int>(m_aspCandidates.size()); }
    CCoverArtCandidate* GetAt(int nIndex) const;
    void Add(std::unique_ptr<CCoverArtCandidate> spCandidate);

    int GetSelected() const { return m_nSelected; }
    void SetSelected(int nIndex) { m_nSelected = nIndex; }
    // The selected candidate; null when the selection is outside the list.
    CCoverArtCandidate* GetSelectedCandidate() const { return GetAt(m_nSelected); }

    // Sets the selection by the rule (any other value is the best result).
    void Choose(int nRule);
    // Empty, or only the library image that the server does not hold: the online sources are
    // still worth asking.
    bool NeedsMoreResults() const;
    int FindLibraryIndex() const;
    // Why an online source gave nothing, when it failed rather than found nothing.
    const CWString& GetFailure() const { return m_strFailure; }
    void SetFailure(const CWString& strFailure) { m_strFailure = strFailure; }
    CCoverArtCandidate* FindLibraryCandidate() const { return GetAt(FindLibraryIndex()); }

private:
    std::vector<std::unique_ptr<CCoverArtCandidate>> m_aspCandidates;
    int m_nSelected = 0;
    CWString m_strFailure;
};
