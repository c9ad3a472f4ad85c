/*
 * Stores each library file's thumbnails as JPEG records in three blob files, one per size, and
 * keeps the record offsets in the file's library fields, where 0 means no record. Records come
 * from a picture, which is scaled and sharpened for each size, or from a package that holds all
 * three sizes; PackThumbnails builds such a package from stored records. Blob files and the
 * builder are made on first use under the database lock and live until the destructor, which ends
 * the builder first. Cleaning resets incomplete sets and then, depending on the clean mode,
 * compacts or erases the stores.
 */
#include "library/media/ThumbnailsDatabase.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "core/DynArray.h"
#include "core/LittleEndian.h"
#include "core/ScopedLock.h"
#include "library/media/ThumbnailBlobFile.h"
#include "library/media/ThumbnailBuilder.h"
#include "library/root/HVDB.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/FileCopy.h"
#include "system/files/FileOps.h"
#include "system/folders/Folders.h"
#include "system/log/LogScope.h"
#include "system/modules/FieldNames.h"
#include "system/modules/IToolsImage.h"
#include "system/settings/Preferences.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Image.h"
#include "system/tools/MessageBox.h"
#include "system/tools/ProductInfo.h"
#include "system/tools/Translation.h"

namespace {

// The kind number indexes this table, the blob array and the package ranges directly, so the rows
// must stay in the order small, medium, large.
constexpr SThumbnailKind kKinds[eThumbnailKindCount] = {
    {64, u"Thumbnails (small).zrd", kFieldThumbnailOffsetSmall},
    {160, u"Thumbnails (medium).zrd", kFieldThumbnailOffsetMedium},
    {400, u"Thumbnails (large).zrd", kFieldThumbnailOffsetLarge},
};

constexpr const char16_t* kVersionSetting = u"Thumbnails - Version";
constexpr const char16_t* kCleanModeSetting = u"Thumbnails - Clean Mode";
constexpr const char16_t* kBasePathSetting = u"Thumbnails - Base Path";
constexpr const char16_t* kDefaultBasePath = u"[Application Data Path]Thumbnails";
constexpr int kSettingsVersion = 3;
constexpr int kDefaultCleanMode = 1;

constexpr int kSmallestPixelCount = 16;
constexpr int kCheckerCell = 8;
constexpr COLORREF kCheckerLight = RGB(0xFF, 0xFF, 0xFF);
constexpr COLORREF kCheckerDark = RGB(0xCC, 0xCC, 0xCC);
constexpr int kJpegQuality = 80;
constexpr int kStrongSharpen = 80;
constexpr int kLightSharpen = 50;

constexpr char kPackageSignature[4] = {'T', 'B', 'H', '1'};
constexpr int32_t kPackageVersion = 1;
constexpr size_t kPackageHeaderSize = 32;
constexpr size_t kPackageGrowStep = 16384;

// The package header: signature, version, then (offset, length) of small, medium, large;
// the numbers are little-endian int32s.
struct SPackageHeader {
    // 4 + 4 + 3 x 2 x 4 bytes make 32. The numbers are still read and written one by one, so the
    // machine's byte order doesn't matter.
    char m_achSignature[4];
    int32_t m_nVersion;
    int32_t m_anRanges[eThumbnailKindCount][2];
};
static_assert(sizeof(SPackageHeader) == kPackageHeaderSize);

// The byte offset of a range's offset (nPart 0) or length (nPart 1) in the header.
constexpr size_t RangeFieldOffset(int nKind, int nPart)
{
    // The length of the large picture (kind 2, part 1) is at 8 + 16 + 4 = 28, the last four bytes
    // of the header.
    return 8 + 8 * static_cast<size_t>(nKind) + 4 * static_cast<size_t>(nPart);
}

// The caller must have checked that 32 bytes are there; nothing is checked here.
SPackageHeader ReadPackageHeader(const uint8_t* pBytes)
{
    SPackageHeader header{};
    std::memcpy(header.m_achSignature, pBytes, sizeof(header.m_achSignature));
    header.m_nVersion = ReadLE<int32_t>(pBytes + 4);
    for (int nKind = 0; nKind < eThumbnailKindCount; ++nKind)
        for (int nPart = 0; nPart < 2; ++nPart)
            header.m_anRanges[nKind][nPart] = ReadLE<int32_t>(pBytes + RangeFieldOffset(nKind, nPart));
    return header;
}

void WritePackageHeader(const SPackageHeader& header, uint8_t* pBytes)
{
    std::memcpy(pBytes, header.m_achSignature, sizeof(header.m_achSignature));
    WriteLE(pBytes + 4, header.m_nVersion);
    for (int nKind = 0; nKind < eThumbnailKindCount; ++nKind)
        for (int nPart = 0; nPart < 2; ++nPart)
            WriteLE(pBytes + RangeFieldOffset(nKind, nPart), header.m_anRanges[nKind][nPart]);
}

// Tokens match in any letter case, so a hand-edited setting such as "[product name]" works too.
void ReplaceToken(CWString& strText, const char16_t* pszToken, const CWString& strValue)
{
    const char16_t* apszSearch[] = {pszToken};
    const char16_t* apszReplace[] = {strValue.GetString()};
    strText.ReplaceMulti(apszSearch, apszReplace, 1, ECase::Insensitive);
}

CWString ExpandBasePath(const CWString& strPath)
{
    CWString strExpanded = strPath;
    ReplaceToken(strExpanded, u"[Application Data]", GetApplicationDataFolder());
    ReplaceToken(strExpanded, u"[Product Name]", GetProductDisplayName());
    ReplaceToken(strExpanded, u"[Application Data Path]", GetSharedDataFolder());
    // One pass can leave new pairs behind: "a////b" becomes "a//b" and then "a/b". The loop ends
    // when nothing was replaced.
    while (strExpanded.Replace(u"//", u"/") > 0) {
    }
    return strExpanded;
}

// A picture file never shares its record: the same bytes may be edited apart later.
bool MayReuseRecords(CMediaFile* pFile)
{
    return !pFile->FieldEquals(kFieldMediaType, u"Image", true);
}

} // namespace

const SThumbnailKind& GetThumbnailKind(int nKind)
{
    // An unknown kind gets the large entry, so the returned reference is valid for any number.
    return kKinds[nKind >= 0 && nKind < eThumbnailKindCount ? nKind : eThumbnailLarge];
}

// Holds what is made on demand: a slot is null until GetThumbnails or GetBuilder fills it.
struct CThumbnailsDatabase::CImpl {
    std::array<std::unique_ptr<CThumbnailBlobFile>, eThumbnailKindCount> m_aspBlobs;
    std::unique_ptr<CThumbnailBuilder> m_spBuilder;
};

CThumbnailsDatabase::CThumbnailsDatabase(HVDB* pDatabase) : m_pDatabase(pDatabase), m_spImpl(std::make_unique<CImpl>())
{
    CSettingsKey key;
    const bool bOpen = key.Open(kPreferencesKeyName);
    // A missing version reads as 0 and so counts as an old generation, as on a first run. If the
    // key can't be opened, the defaults apply and nothing is written.
    const int nVersion = bOpen ? key.ReadInt(kVersionSetting, 0) : 0;
    // Older generations stored clean modes that mean something else now.
    if (bOpen && nVersion <= 1)
        key.DeleteValue(kCleanModeSetting);
    // Read after the deletion above, so an old mode gives way to the default 1.
    m_nCleanMode = bOpen ? key.ReadInt(kCleanModeSetting, kDefaultCleanMode) : kDefaultCleanMode;
    CWString strBasePath = bOpen ? key.ReadString(kBasePathSetting, kDefaultBasePath) : CWString(kDefaultBasePath);
    strBasePath.EnsureTrailingBackslash(u'/');
    // Only the member gets the expanded path. The setting keeps its tokens, so the stored text
    // still fits when the folders they stand for change.
    m_strBasePath = ExpandBasePath(strBasePath);
    // Written back only when the version differs, so a normal start leaves the settings alone.
    if (bOpen && nVersion != kSettingsVersion) {
        key.WriteInt(kVersionSetting, kSettingsVersion);
        key.WriteString(kBasePathSetting, strBasePath);
    }
}

CThumbnailsDatabase::~CThumbnailsDatabase()
{
    // The builder's threads store into the blob files: they end first.
    m_spImpl->m_spBuilder.reset();
    for (auto& spBlob : m_spImpl->m_aspBlobs)
        spBlob.reset();
}

// The limits lie a little above the boxes of 64 and 160, so a slightly larger display still uses
// the smaller record. Both sides must fit: 80 x 60 is small, 80 x 100 medium, 200 x 50 large. 0 x
// 0 asks for the large one.
int CThumbnailsDatabase::GetSizeKind(int nWidth, int nHeight)
{
    if (nWidth == 0 && nHeight == 0)
        return eThumbnailLarge;
    if (nWidth <= 80 && nHeight <= 80)
        return eThumbnailSmall;
    if (nWidth <= 180 && nHeight <= 180)
        return eThumbnailMedium;
    return eThumbnailLarge;
}

CWString CThumbnailsDatabase::GetThumbnailFolder()
{
    return GetLibraryFolder(m_pDatabase->GetLibraryIdentity()) + u"Normal (v3)/";
}

CWString CThumbnailsDatabase::GetLibraryFolder(const CWString& strGuid) const
{
    return m_strBasePath + strGuid + u"/";
}

CThumbnailBlobFile* CThumbnailsDatabase::GetThumbnails(int nKind, bool bCreate)
{
    if (nKind < 0 || nKind >= eThumbnailKindCount)
        return nullptr;
    // The lock covers both the check and the creation; otherwise two threads could each open an
    // object on the same blob file. The returned pointer is borrowed and stays valid until the
    // destructor.
    CScopedLock lock(m_pDatabase->GetLock());
    std::unique_ptr<CThumbnailBlobFile>& spBlob = m_spImpl->m_aspBlobs[static_cast<size_t>(nKind)];
    if (spBlob || !bCreate)
        return spBlob.get();
    CLogScope scope(eLogDatabase, u"CThumbnailsDatabase::GetThumbnails");
    scope.Log(u"Creating object");
    // Opening a store also removes the folders "Normal (v1)" and "Normal (v2)" and a single
    // "Thumbnails.zrd". Their results are ignored because these are usually absent, and repeating
    // this for each kind does no harm.
    const CWString strFolder = GetThumbnailFolder();
    const CWString strLibraryFolder = GetLibraryFolder(m_pDatabase->GetLibraryIdentity());
    (void)DeleteFolderTree(strLibraryFolder + u"Normal (v1)/");
    (void)DeleteFolderTree(strLibraryFolder + u"Normal (v2)/");
    (void)IsFolderWritable(strFolder, false);
    (void)std::remove((strFolder + u"Thumbnails.zrd").ToUtf8().c_str());
    const SThumbnailKind& kind = GetThumbnailKind(nKind);
    spBlob = std::make_unique<CThumbnailBlobFile>(strFolder + kind.m_pszFileName, kind.m_pszOffsetField, m_pDatabase,
                                                  true, kind.m_nBox, kind.m_nBox);
    return spBlob.get();
}

bool CThumbnailsDatabase::AddThumbnail(const CWString& strSourcePath, CMediaFile* pFile)
{
    if (!pFile)
        return false;
    CLogScope scope(eLogDatabase, u"CThumbnailsDatabase::AddThumbnail");
    // Each offset stays 0 unless its record was stored, so every failure below ends as "no
    // record".
    int64_t anOffsets[eThumbnailKindCount] = {};
    std::unique_ptr<CVXImage> spImage = strSourcePath.IsEmpty() ? nullptr : CreateVXImage();
    const int nBox = GetThumbnailKind(eThumbnailLarge).m_nBox;
    // A picture needs at least 16 pixels: 4 x 4 passes, 3 x 5 doesn't. The product is taken in 64
    // bits so that it can't overflow.
    if (spImage && spImage->LoadFile(strSourcePath.GetString(), nBox, nBox) &&
        static_cast<int64_t>(spImage->GetWidth()) * spImage->GetHeight() >= kSmallestPixelCount) {
        // JPEG has no alpha channel, so transparent parts are drawn over a checkerboard before the
        // sizes are made.
        if (spImage->HasAlpha())
            spImage->FlattenOnCheckerboard(kCheckerCell, kCheckerLight, kCheckerDark);
        const bool bReuse = MayReuseRecords(pFile);
        std::vector<uint8_t> aBuffer;
        // One buffer of 400 x 400 x 4 = 640,000 bytes serves all three sizes, which avoids an
        // allocation for each.
        aBuffer.reserve(static_cast<size_t>(nBox) * nBox * 4);
        // Each size is made from the same source picture, not from the next larger thumbnail, so
        // losses don't add up. A size that fails doesn't stop the others.
        for (int nKind = eThumbnailLarge; nKind >= eThumbnailSmall; --nKind)
            anOffsets[nKind] = AddThumbnailSize(*spImage, nKind, bReuse, aBuffer);
    }
    spImage.reset();
    // Written even when the picture couldn't be loaded: three zeros then replace the old offsets.
    pFile->SetThumbnailOffsets(true, anOffsets[eThumbnailSmall], anOffsets[eThumbnailMedium],
                               anOffsets[eThumbnailLarge]);
    // Success means all three sizes. After a partial result the offsets that were made are kept,
    // though the call returns false; ResetPartialThumbnails clears such sets.
    const bool bAll = anOffsets[0] != 0 && anOffsets[1] != 0 && anOffsets[2] != 0;
    scope.Log(u"Result: %d", bAll ? 1 : 0);
    return bAll;
}

int64_t CThumbnailsDatabase::AddThumbnailSize(const CVXImage& source, int nKind, bool bReuse,
                                              std::vector<uint8_t>& aBuffer)
{
    std::unique_ptr<CVXImage> spImage = CreateVXImage();
    // Resizing and sharpening change the picture, so they work on a copy; the caller needs the
    // source for the other sizes.
    if (!spImage || !spImage->CopyFrom(&source))
        return 0;
    const int nBox = GetThumbnailKind(nKind).m_nBox;
    // Only the width decides the sharpening. From a source 300 wide, the small size (2 x 64 < 300)
    // is sharpened strongly, the medium one (160 < 300, but 320 isn't) lightly and the large one
    // not at all.
    const int nSourceWidth = source.GetWidth();
    // A side that already equals the box means no scaling: a 400 x 300 source goes into the large
    // store without being resampled.
    if (spImage->GetWidth() != nBox && spImage->GetHeight() != nBox && !spImage->Resize(nBox, nBox, true, true))
        return 0;
    // A reduction softens the picture; the stronger the reduction, the more it is sharpened.
    if (2 * nBox < nSourceWidth)
        spImage->Sharpen(kStrongSharpen);
    else if (nBox < nSourceWidth)
        spImage->Sharpen(kLightSharpen);
    if (!spImage->SaveJpegToMemory(aBuffer, kJpegQuality))
        return 0;
    CThumbnailBlobFile* pBlob = GetThumbnails(nKind, true);
    const int64_t nOffset = pBlob ? pBlob->Append(aBuffer.data(), aBuffer.size(), bReuse) : 0;
    // A negative result becomes 0 as well, the one value that stands for "no record".
    return nOffset > 0 ? nOffset : 0;
}

bool CThumbnailsDatabase::AddThumbnailsFromPackage(const void* pData, size_t nLength, CMediaFile* pFile)
{
    if (!pFile)
        return false;
    int64_t anOffsets[eThumbnailKindCount] = {};
    SPackageHeader header{};
    // The order of the conditions matters: the header is read inside the chain, after the length
    // check, because reading it needs 32 bytes.
    const bool bValid = pData && nLength >= kPackageHeaderSize &&
                        (header = ReadPackageHeader(static_cast<const uint8_t*>(pData)), true) &&
                        std::memcmp(header.m_achSignature, kPackageSignature, 4) == 0 &&
                        header.m_nVersion == kPackageVersion;
    // All three ranges are checked before the first one is stored, so a damaged package adds no
    // record at all.
    bool bRangesFit = bValid;
    for (int nKind = 0; bRangesFit && nKind < eThumbnailKindCount; ++nKind) {
        // Widened to 64 bits because the sum of two int32 values from the package could overflow,
        // for example 2,147,483,647 + 100.
        const int64_t nOffset = header.m_anRanges[nKind][0];
        const int64_t nSize = header.m_anRanges[nKind][1];
        bRangesFit = nOffset >= 0 && nSize >= 0 && nOffset + nSize <= static_cast<int64_t>(nLength);
    }
    if (bRangesFit) {
        const bool bReuse = MayReuseRecords(pFile);
        const auto* pBytes = static_cast<const uint8_t*>(pData);
        for (int nKind = eThumbnailSmall; nKind < eThumbnailKindCount; ++nKind) {
            CThumbnailBlobFile* pBlob = GetThumbnails(nKind, true);
            const int64_t nOffset = pBlob ? pBlob->Append(pBytes + header.m_anRanges[nKind][0],
                                                          static_cast<size_t>(header.m_anRanges[nKind][1]), bReuse)
                                          : 0;
            anOffsets[nKind] = nOffset > 0 ? nOffset : 0;
        }
    }
    // As in AddThumbnail, a rejected package sets the three offsets to 0.
    pFile->SetThumbnailOffsets(true, anOffsets[eThumbnailSmall], anOffsets[eThumbnailMedium],
                               anOffsets[eThumbnailLarge]);
    return anOffsets[0] != 0 && anOffsets[1] != 0 && anOffsets[2] != 0;
}

bool CThumbnailsDatabase::PackThumbnails(CMediaFile* pFile, std::vector<uint8_t>& aOut)
{
    // Cleared first, so the output is empty whenever the call returns false.
    aOut.clear();
    if (!pFile)
        return false;
    std::vector<uint8_t> aaImages[eThumbnailKindCount];
    for (int nKind = eThumbnailSmall; nKind < eThumbnailKindCount; ++nKind) {
        CThumbnailBlobFile* pBlob = GetThumbnails(nKind, true);
        // A package needs all three sizes; one unreadable record ends the call.
        if (!pBlob || !pBlob->Read(pBlob->GetFileOffset(pFile), true, aaImages[nKind]))
            return false;
    }
    SPackageHeader header{{'T', 'B', 'H', '1'}, kPackageVersion, {}};
    size_t nPosition = kPackageHeaderSize;
    // The ranges follow each other without gaps. Pictures of 2000, 9000 and 40,000 bytes get the
    // offsets 32, 2032 and 11,032, and nPosition ends at 51,032.
    for (int nKind = eThumbnailSmall; nKind < eThumbnailKindCount; ++nKind) {
        header.m_anRanges[nKind][0] = static_cast<int32_t>(nPosition);
        header.m_anRanges[nKind][1] = static_cast<int32_t>(aaImages[nKind].size());
        nPosition += aaImages[nKind].size();
    }
    // Rounds the capacity up to whole steps of 16,384: 51,032 bytes reserve 65,536. The size
    // itself stays exact.
    aOut.reserve((nPosition + kPackageGrowStep - 1) / kPackageGrowStep * kPackageGrowStep);
    aOut.resize(kPackageHeaderSize);
    WritePackageHeader(header, aOut.data());
    // The pictures must be appended in the order used for the ranges, or the offsets would point
    // into the wrong one.
    for (const std::vector<uint8_t>& aImage : aaImages)
        aOut.insert(aOut.end(), aImage.begin(), aImage.end());
    return true;
}

void CThumbnailsDatabase::ResetPartialThumbnails()
{
    // Held for the whole scan, since the file pointers in the list are borrowed from the database.
    CScopedLock lock(m_pDatabase->GetLock());
    const CFieldRef aFields[eThumbnailKindCount] = {GetThumbnailKind(0).m_pszOffsetField,
                                                    GetThumbnailKind(1).m_pszOffsetField,
                                                    GetThumbnailKind(2).m_pszOffsetField};
    CDynArray<CMediaFile*> aFiles;
    m_pDatabase->GetFileMap()->GetAllFiles(aFiles, 0xFFFFFFFF);
    for (CMediaFile* pFile : aFiles) {
        int nPresent = 0;
        for (const CFieldRef& field : aFields)
            nPresent += pFile->GetInt64(field) > 0 ? 1 : 0;
        // 0 means no thumbnails and 3 a full set; both stay as they are. With 1 or 2 the whole set
        // is dropped, so no file keeps some sizes without the others.
        if (nPresent == 1 || nPresent == 2)
            pFile->ResetThumbnails(false);
    }
}

void CThumbnailsDatabase::EraseOrphans()
{
    CLogScope scope(eLogDatabase, u"CThumbnailsDatabase::EraseOrphans");
    for (int nKind = eThumbnailSmall; nKind < eThumbnailKindCount; ++nKind) {
        // Passing false leaves out stores that haven't been opened in this run; they aren't opened
        // just to be compacted.
        CThumbnailBlobFile* pBlob = GetThumbnails(nKind, false);
        if (pBlob)
            pBlob->Compact(m_pDatabase);
    }
}

bool CThumbnailsDatabase::EraseAll(bool bAsk)
{
    CLogScope scope(eLogDatabase, u"CThumbnailsDatabase::EraseAll");
    // Declining the question is the only way this method returns false.
    if (bAsk) {
        const CWString strText = Translate(u"Are you sure you want to erase all the existing thumbnails?\r\n\r\n"
                                           u"(note: this does not affect any of your data files)");
        if (AskMessageBox(strText, Translate(u"Confirm Erase Thumbnails"), MB_YESNO, IDYES) != IDYES)
            return false;
    }
    {
        // The files lose their offsets before the stores are emptied, so none is left pointing at
        // an erased record.
        CScopedLock lock(m_pDatabase->GetLock());
        CDynArray<CMediaFile*> aFiles;
        m_pDatabase->GetFileMap()->GetAllFiles(aFiles, 0xFFFFFFFF);
        for (CMediaFile* pFile : aFiles)
            pFile->ResetThumbnails(false);
    }
    for (int nKind = eThumbnailSmall; nKind < eThumbnailKindCount; ++nKind) {
        // Unlike EraseOrphans this opens stores that aren't in use yet, because blob files from
        // earlier runs have to be emptied too.
        if (CThumbnailBlobFile* pBlob = GetThumbnails(nKind, true))
            pBlob->Erase();
    }
    return true;
}

void CThumbnailsDatabase::CleanUp()
{
    // Comes first so that the records of incomplete sets have lost their references by the time
    // the stores are compacted. Mode 2 erases everything without asking; modes other than 1 and 2
    // do no more than this reset.
    ResetPartialThumbnails();
    if (m_nCleanMode == 2)
        EraseAll(false);
    else if (m_nCleanMode == 1)
        EraseOrphans();
}

void CThumbnailsDatabase::SetCleanMode(int nMode)
{
    // The new mode applies at once. If the settings can't be opened, it lasts only as long as this
    // object.
    m_nCleanMode = nMode;
    CSettingsKey key;
    if (key.Open(kPreferencesKeyName))
        key.WriteInt(kCleanModeSetting, nMode);
}

void CThumbnailsDatabase::ClearMemoryCaches()
{
    for (int nKind = eThumbnailSmall; nKind < eThumbnailKindCount; ++nKind) {
        // Only the stores in use hold anything in memory.
        if (CThumbnailBlobFile* pBlob = GetThumbnails(nKind, false))
            pBlob->GetCache().Clear();
    }
}

CThumbnailBuilder* CThumbnailsDatabase::GetBuilder()
{
    // Creation happens under the database lock, so threads that ask at the same time get the same
    // builder. The pointer is borrowed and ends with this object.
    CScopedLock lock(m_pDatabase->GetLock());
    if (!m_spImpl->m_spBuilder)
        m_spImpl->m_spBuilder = std::make_unique<CThumbnailBuilder>(m_pDatabase);
    return m_spImpl->m_spBuilder.get();
}
