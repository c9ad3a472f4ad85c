// The thumbnail state of a record: "Thumbnail Info" (low byte: the image generation),
// "Thumbnail Info (Local)" (byte 0 the generation the thumbnails were made for, byte 1 the
// build state, byte 2 the attempts) and the three offset fields. Written without
// notification: the state is the library's own bookkeeping, never a user edit or a tag.

#include <algorithm>

#include "core/NumberText.h"
#include "core/ScopedLock.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"

namespace {

// Zero, so that a record whose local field was never written reads as not tried.
constexpr int kStateNotTried = 0;
constexpr int kStateBuilt = 1;
constexpr int kStateNoSource = 2;
constexpr int kStateIncomplete = 3;
// Limits only the incomplete state; a record marked as having no source is not tried again until
// its generation changes or it is reset.
constexpr int kMaxRetriedAttempts = 3;

struct SLocalInfo {
    int m_nGeneration = 0;
    int m_nState = 0;
    int m_nAttempts = 0;

    // Unpacks one byte per part: 131331 is 0x020103, so generation 3, state 1 (built) and 2
    // attempts.
    static SLocalInfo FromValue(int64_t nValue)
    {
        return {static_cast<int>(nValue & 0xFF), static_cast<int>((nValue >> 8) & 0xFF),
                static_cast<int>((nValue >> 16) & 0xFF)};
    }
    // Nothing is masked here, so each part must already lie in 0 to 255 or it would spill into the
    // next one.
    int64_t ToValue() const { return m_nGeneration | (m_nState << 8) | (m_nAttempts << 16); }
};

// A field the library lacks reads as 0. The number passes through a double, which is exact for
// whole numbers up to 2^53.
int64_t ReadNumber(CMediaFile* pFile, CLibraryField* pField)
{
    if (!pField)
        return 0;
    double dValue = 0;
    pFile->GetFieldValue(pField, nullptr, &dValue, kValueStored);
    return TruncateToInt64(dValue);
}

// An empty text for 0, so a record without thumbnails keeps its stores sparse.
void WriteNumber(CMediaFile* pFile, CLibraryField* pField, int64_t nValue)
{
    if (pField)
        pFile->SetFieldValue(pField, nValue == 0 ? CWString() : Int64ToText(nValue), false);
}

void WriteOffsets(CMediaFile* pFile, HVDB* pDatabase, int64_t nSmall, int64_t nMedium, int64_t nLarge)
{
    WriteNumber(pFile, pDatabase->GetCachedField(eFieldThumbnailOffsetSmall), nSmall);
    WriteNumber(pFile, pDatabase->GetCachedField(eFieldThumbnailOffsetMedium), nMedium);
    WriteNumber(pFile, pDatabase->GetCachedField(eFieldThumbnailOffsetLarge), nLarge);
}

} // namespace

// Returns 0 unless the thumbnails were built for the image's current generation, so offsets left
// from an earlier picture are not handed out.
int64_t CMediaFile::GetThumbnailOffset(const CFieldRef& offsetField)
{
    CScopedLock lock(m_pDatabase->GetLock());
    const int nGeneration = static_cast<int>(ReadNumber(this, m_pDatabase->GetCachedField(eFieldThumbnailInfo)) & 0xFF);
    const SLocalInfo local = SLocalInfo::FromValue(
        ReadNumber(this, m_pDatabase->GetCachedField(eFieldThumbnailInfoLocal)));
    if (local.m_nGeneration != nGeneration || local.m_nState != kStateBuilt)
        return 0;
    return ReadNumber(this, ResolveField(offsetField));
}

// Records the outcome of one build attempt, successful or not, against the generation the record
// has at this moment.
void CMediaFile::SetThumbnailOffsets(bool bSourcePresent, int64_t nSmall, int64_t nMedium, int64_t nLarge)
{
    CScopedLock lock(m_pDatabase->GetLock());
    CLibraryField* pLocalField = m_pDatabase->GetCachedField(eFieldThumbnailInfoLocal);
    SLocalInfo local = SLocalInfo::FromValue(ReadNumber(this, pLocalField));
    local.m_nGeneration = static_cast<int>(ReadNumber(this, m_pDatabase->GetCachedField(eFieldThumbnailInfo)) & 0xFF);
    // Without a source the offsets do not affect the state; with one, a single zero among the
    // three makes it incomplete.
    if (!bSourcePresent)
        local.m_nState = kStateNoSource;
    else
        local.m_nState = (nSmall != 0 && nMedium != 0 && nLarge != 0) ? kStateBuilt : kStateIncomplete;
    // Capped to fit its byte: 256 would read back as 0 and let the retries start over.
    local.m_nAttempts = std::min(local.m_nAttempts + 1, 255);
    WriteOffsets(this, m_pDatabase, nSmall, nMedium, nLarge);
    WriteNumber(this, pLocalField, local.ToValue());
}

bool CMediaFile::NeedsThumbnails()
{
    CScopedLock lock(m_pDatabase->GetLock());
    const int nGeneration = static_cast<int>(ReadNumber(this, m_pDatabase->GetCachedField(eFieldThumbnailInfo)) & 0xFF);
    const SLocalInfo local = SLocalInfo::FromValue(
        ReadNumber(this, m_pDatabase->GetCachedField(eFieldThumbnailInfoLocal)));
    // A changed generation asks for a build whatever the old state or attempt count was.
    if (local.m_nGeneration != nGeneration || local.m_nState == kStateNotTried)
        return true;
    // Incomplete thumbnails with 2 attempts are tried again; once SetThumbnailOffsets has counted
    // the third, they are left alone.
    return local.m_nState == kStateIncomplete && local.m_nAttempts < kMaxRetriedAttempts;
}

void CMediaFile::ResetNewRecordThumbnails()
{
    // Generation 1 differs from the 0 of an unwritten local field, so NeedsThumbnails returns true
    // for the new record.
    WriteNumber(this, m_pDatabase->GetCachedField(eFieldThumbnailInfo), 1);
}

bool CMediaFile::IsThumbnailField(const CLibraryField* pField) const
{
    // Relies on the thumbnail fields being consecutive in EWellKnownField, with the info field
    // first and the large offset last.
    for (int nField = eFieldThumbnailInfo; nField <= eFieldThumbnailOffsetLarge; ++nField) {
        if (pField == m_pDatabase->GetCachedField(static_cast<EWellKnownField>(nField)))
            return true;
    }
    return false;
}

// Makes NeedsThumbnails return true again with a fresh set of attempts. With bNewGeneration the
// image itself counts as changed; without it only the local state starts over.
void CMediaFile::ResetThumbnails(bool bNewGeneration)
{
    CScopedLock lock(m_pDatabase->GetLock());
    if (bNewGeneration) {
        CLibraryField* pInfoField = m_pDatabase->GetCachedField(eFieldThumbnailInfo);
        const int64_t nInfo = ReadNumber(this, pInfoField);
        // Only the low byte counts up, and its carry is dropped to keep the higher bits: 0x1FF
        // becomes 0x100.
        WriteNumber(this, pInfoField, (nInfo & ~int64_t{0xFF}) | ((nInfo + 1) & 0xFF));
    }
    CLibraryField* pLocalField = m_pDatabase->GetCachedField(eFieldThumbnailInfoLocal);
    SLocalInfo local = SLocalInfo::FromValue(ReadNumber(this, pLocalField));
    // The local generation stays as it was, so without a new generation it is this state that asks
    // for the build.
    local.m_nState = kStateNotTried;
    local.m_nAttempts = 0;
    WriteNumber(this, pLocalField, local.ToValue());
    WriteOffsets(this, m_pDatabase, 0, 0, 0);
}
