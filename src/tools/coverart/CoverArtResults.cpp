/*
 * Holds the images found for one album and decides which of them is selected. The list owns its
 * candidates, and a candidate removes its downloaded file when it is destroyed, so dropping the
 * list also cleans up the disk. Selection is a plain index that Choose or the caller sets; GetAt
 * turns an index outside the list into null.
 */
#include "tools/coverart/CoverArtResults.h"

#include "core/TextFormat.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "tools/coverart/CoverArtFiles.h"

CCoverArtCandidate::CCoverArtCandidate(const CWString& strSource, const CWString& strLocalFile, const CVXImage* pImage,
                                       bool bFromLibrary, uint64_t nChecksum, int64_t nByteSize)
    : m_strSource(strSource),
      m_strLocalFile(strLocalFile),
      m_bFromLibrary(bFromLibrary),
      m_nChecksumLow(static_cast<uint32_t>(nChecksum & 0xFFFFFFFFU)),
      m_nChecksumHigh(static_cast<uint32_t>(nChecksum >> 32)),
      m_nByteSize(nByteSize)
{
    // The image object is made even when there is nothing to copy, so a non-null m_spImage does
    // not mean a picture; HasPicture also tests its validity.
    m_spImage = CreateVXImage();
    if (m_spImage && pImage && pImage->IsValid())
        (void)m_spImage->CopyFrom(pImage);
}

CCoverArtCandidate::~CCoverArtCandidate()
{
    if (m_strLocalFile.IsNotEmpty())
        DeleteCoverArtTempFile(m_strLocalFile);
}

CWString CCoverArtCandidate::GetDescription() const
{
    CWString strText;
    if (m_bFromLibrary)
        strText = Translate(m_strSource.IsNotEmpty() ? u"Your Library (also on server) - " : u"Your Library - ");
    if (!HasPicture())
        return strText + Translate(u"No Cover Art");
    strText += CWString::FormatNew(u"%d x %d", m_spImage->GetWidth(), m_spImage->GetHeight());
    if (m_nByteSize > 0)
        strText += CWString::FormatNew(u" (%s)", FormatByteSize(m_nByteSize));
    return strText;
}

SIZE CCoverArtCandidate::GetImageSize() const
{
    if (!HasPicture())
        return SIZE{0, 0};
    return SIZE{m_spImage->GetWidth(), m_spImage->GetHeight()};
}

int64_t CCoverArtCandidate::GetArea() const
{
    const SIZE size = GetImageSize();
    // Widened before multiplying: 50000 x 50000 is 2,500,000,000, more than a 32-bit int holds.
    return static_cast<int64_t>(size.cx) * size.cy;
}

CCoverArtCandidate* CCoverArtResults::GetAt(int nIndex) const
{
    if (nIndex < 0 || nIndex >= GetCount())
        return nullptr;
    return m_aspCandidates[static_cast<size_t>(nIndex)].get();
}

void CCoverArtResults::Add(std::unique_ptr<CCoverArtCandidate> spCandidate)
{
    // Order matters, as the best-result rule looks at places 0 and 1. A null candidate must not be
    // added, since Choose uses the entries without a test.
    m_aspCandidates.push_back(std::move(spCandidate));
}

void CCoverArtResults::Choose(int nRule)
{
    // Without a library image the selection stays as it was; the largest rule does the same when
    // no candidate has an area.
    if (nRule == eChooseYourLibrary) {
        const int nLibrary = FindLibraryIndex();
        if (nLibrary >= 0)
            m_nSelected = nLibrary;
        return;
    }
    if (nRule == eChooseLargest) {
        int nBest = -1;
        int64_t nBestArea = 0;
        for (int i = 0; i < GetCount(); ++i) {
            // Only a strictly larger area wins: the first of equals stays.
            if (GetAt(i)->GetArea() > nBestArea) {
                nBest = i;
                nBestArea = GetAt(i)->GetArea();
            }
        }
        if (nBest >= 0)
            m_nSelected = nBest;
        return;
    }
    // Only the first two places count here. A 500 x 500 library image (250,000) followed by a 600
    // x 600 one (360,000) gives index 1, unless the library image has a server address and was
    // listed first there.
    m_nSelected = 0;
    if (GetCount() < 2 || !GetAt(0)->m_bFromLibrary)
        return;
    const CCoverArtCandidate& library = *GetAt(0);
    const bool bLarger = GetAt(1)->GetArea() > library.GetArea();
    // A library image that the server lists first is the server's own best: it stays.
    if (bLarger && (library.m_strSource.IsEmpty() || !library.m_bServerFirst))
        m_nSelected = 1;
}

bool CCoverArtResults::NeedsMoreResults() const
{
    if (GetCount() == 0)
        return true;
    return GetCount() == 1 && GetAt(0)->m_bFromLibrary && GetAt(0)->m_strSource.IsEmpty();
}

int CCoverArtResults::FindLibraryIndex() const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (GetAt(i)->m_bFromLibrary)
            return i;
    }
    return -1;
}
