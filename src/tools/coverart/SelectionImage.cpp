/*
 * Works out what to show and edit for a selection of library files: one picture with a
 * description, a field's common value, and the format of a single file. GetSelectionImage first
 * gathers picture locations from the records under the library lock, then releases it and decodes
 * at most one picture; LoadFileImage runs the same path for one file. GetFieldEditState and
 * SetFieldValueForSelection are a pair: the texts the first puts in a box in place of a value are
 * recognised by the second and not stored. The selection comes in through the context, and a
 * record that is missing from it is skipped.
 */
#include "tools/coverart/SelectionImage.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/ByteBuffer.h"
#include "core/Crc64.h"
#include "core/ScopedLock.h"
#include "core/TextCleanup.h"
#include "core/TextFormat.h"
#include "library/fields/FieldArray.h"
#include "library/fields/LibraryField.h"
#include "library/fields/ValueChoices.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/media/FileImageHelper.h"
#include "library/root/HVDB.h"
#include "library/root/HVDBCore.h"
#include "library/storage/MediaFile.h"
#include "library/storage/MediaFileMap.h"
#include "system/files/FileName.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"
#include "system/tools/AnalyzerHelper.h"
#include "system/tools/Image.h"
#include "system/tools/Translation.h"
#include "tools/coverart/CoverArtFiles.h"
#include "tools/library/LibraryBatch.h"

namespace {

constexpr char16_t kCannotRename[] = u"<can't be renamed>";
constexpr char16_t kThumbnailOffsetLarge[] = u"Thumbnail Offset Large";
constexpr char16_t kReadOnlyField[] = u"Read Only";

// A selection that is not tied to a database falls back to the program's current library, which
// callers still test for null.
HVDB* LibraryOf(const CMediaInfoArray& files)
{
    return files.GetDatabase() ? files.GetDatabase() : GetHVDB();
}

// The picture locations in the order first met, each once (exactly compared).
class CLocationSet {
public:
    void Add(const CWString& strLocation, int nFile)
    {
        // The index of the first file with this location is kept, because an embedded picture can
        // be extracted only through a file that holds it.
        if (m_setSeen.insert(std::u16string(strLocation.View())).second)
            m_aMembers.push_back({strLocation, nFile});
    }
    int GetCount() const { return static_cast<int>(m_aMembers.size()); }
    // Needs a non-empty set, as does FirstFile; check GetCount first.
    const CWString& First() const { return m_aMembers.front().strLocation; }
    int FirstFile() const { return m_aMembers.front().nFile; }

private:
    struct SMember {
        CWString strLocation;
        int nFile;
    };
    std::vector<SMember> m_aMembers;
    std::unordered_set<std::u16string> m_setSeen;
};

// Decodes the file's bytes once: read whole when a checksum is wanted, else straight from
// the file.
bool LoadPicture(const CWString& strPath, CVXImage& image, SSelectionImageExtra& extra)
{
    // The same box limits width and height in both branches. The checksum covers the file's bytes,
    // not the decoded pixels, so the box has no effect on it.
    if (!extra.pChecksum)
        return image.LoadFile(strPath.View(), extra.nDecodeBox, extra.nDecodeBox) && image.IsValid();
    CByteBuffer bytes;
    if (!bytes.LoadFromFileOrUrl(strPath) || bytes.GetLength() == 0)
        return false;
    // Decoding comes before the checksum is written: on failure the caller's value stays as it
    // was.
    if (!image.LoadMemory(bytes.GetData(), bytes.GetLength(), extra.nDecodeBox, extra.nDecodeBox) || !image.IsValid())
        return false;
    *extra.pChecksum = Crc64(bytes.GetData(), bytes.GetLength());
    return true;
}

// An external picture that is gone from a folder that is there: the reference is stale.
bool IsProvablyGone(const CWString& strPath)
{
    // An empty value, the embedded marker, an address and a volume path cannot be checked by a
    // plain stat, so nothing is concluded from them.
    if (strPath.IsEmpty() || strPath == kImageFileInternal || strPath.Find(u"://") >= 0 || IsVolumeIdPath(strPath))
        return false;
    struct stat info {};
    // Only "no such file" counts; a refused permission or an I/O error says nothing about whether
    // the picture exists.
    if (stat(strPath.ToUtf8().c_str(), &info) == 0 || errno != ENOENT)
        return false;
    // A missing folder gives the same error, for instance when a drive is not mounted.
    // "/music/a/cover.jpg" is gone only if "/music/a" is still there; otherwise the reference is
    // kept.
    const CWString strFolder = GetPathFolder(strPath);
    return strFolder.IsNotEmpty() && FolderExists(strFolder);
}

CLibraryField* FindLibraryField(HVDB* pLibrary, const CWString& strName)
{
    if (!pLibrary)
        return nullptr;
    CScopedLock lock(pLibrary->GetLock());
    return pLibrary->GetFieldArray()->FindField(strName);
}

std::vector<CMediaFile*> ExistingRecords(const CMediaInfoArray& files)
{
    // The result can be empty although the selection is not, when its records are missing.
    std::vector<CMediaFile*> apFiles;
    for (int i = 0; i < files.GetCount(); ++i) {
        if (CMediaFile* pFile = files.GetFileAt(i))
            apFiles.push_back(pFile);
    }
    return apFiles;
}

// Local files that a new name can go to.
bool CanRenameAll(const std::vector<CMediaFile*>& apFiles)
{
    // One unsuitable file rules out the whole selection: an empty name, an address, a volume path
    // or a file not on disk. An empty list passes, so the caller has to exclude it beforehand.
    for (CMediaFile* pFile : apFiles) {
        const CWString strName = pFile->GetString(kFieldFilename);
        if (strName.IsEmpty() || strName.Find(u"://") >= 0 || IsVolumeIdPath(strName) || !FileExists(strName))
            return false;
    }
    return true;
}

} // namespace

// Always returns 1; success shows in spImage, which is null unless a picture was decoded. It can
// also write to the library: a stale picture reference of a single selected file is cleared.
int GetSelectionImage(CLibraryToolContext& context, std::unique_ptr<CVXImage>& spImage, CWString& strPath,
                      CWString& strDescription, SSelectionImageExtra* pExtra)
{
    // Stands in when the caller passes no extra, so the code below can write its results without
    // testing the pointer.
    SSelectionImageExtra noExtra;
    SSelectionImageExtra& extra = pExtra ? *pExtra : noExtra;
    extra.nFileSize = 0;
    spImage.reset();
    strPath.Empty();
    strDescription.Empty();
    const CMediaInfoArray empty;
    const CMediaInfoArray& files = context.pFiles ? *context.pFiles : empty;
    HVDB* pLibrary = LibraryOf(files);
    CFileImageHelper helper(pLibrary);

    CLocationSet setLocations;
    int nFiles = 0;
    int nNoPicture = 0;
    int nEmbedded = 0;
    // Stays true only while each file has a positive thumbnail offset equal to the one before.
    // Offsets 4096, 4096 keep it true; 4096, 8192 or 4096, 0 turn it false for good.
    bool bSharedThumbnail = true;
    int64_t nPreviousOffset = -1;
    std::vector<CMediaFile*> apFiles(static_cast<size_t>(files.GetCount()), nullptr);
    // A large selection mostly repeats a few values: each is resolved once.
    std::unordered_map<std::u16string, CWString> mapResolved;
    // Fields resolved once for the whole selection.
    const CFieldRef mediaTypeField(kFieldMediaType);
    const CFieldRef imageFileField(kFieldImageFile);
    const CFieldRef offsetField(kThumbnailOffsetLarge);
    CWString strPreviousValue;
    CWString strPreviousLocation;
    CWString strLastAdded;
    bool bAddedAny = false;
    // Optional, so that the lock can be given up before the function ends, ahead of the slow
    // decoding.
    std::optional<CScopedLock> lock;
    if (pLibrary)
        lock.emplace(pLibrary->GetLock());
    CLibraryField* pMediaType = pLibrary ? mediaTypeField.Resolve(pLibrary) : nullptr;
    CLibraryField* pImageFile = pLibrary ? imageFileField.Resolve(pLibrary) : nullptr;
    CLibraryField* pOffset = pLibrary ? offsetField.Resolve(pLibrary) : nullptr;
    for (int i = 0; i < files.GetCount(); ++i) {
        CMediaFile* pFile = files.GetFileAt(i);
        if (!pFile)
            continue;
        apFiles[static_cast<size_t>(i)] = pFile;
        ++nFiles;
        CWString strLocation;
        CWString strMediaType;
        pFile->GetFieldValue(pMediaType, &strMediaType, nullptr, kValueStored);
        // An image file is its own picture: its location is its own path, and it counts neither as
        // embedded nor as without a picture.
        if (strMediaType == u"Image") {
            CFileName name;
            pFile->GetFileNameObject(name, 1);
            strLocation = name.GetLocalPath();
        } else {
            CWString strValue;
            pFile->GetFieldValue(pImageFile, &strValue, nullptr, kValueStored);
            if (strValue.IsEmpty())
                ++nNoPicture;
            else if (strValue == kImageFileInternal)
                ++nEmbedded;
            // Both values go into the set as they are, so files with embedded pictures share one
            // location, and so do files without a picture.
            if (strValue.IsEmpty() || strValue == kImageFileInternal) {
                strLocation = strValue;
            } else if (strValue.StartsWith(u"/", ECase::Sensitive)) {
                // A full path names the same picture whichever file holds it; an album's files
                // follow each other, so the previous file's answer is looked at first.
                if (strValue != strPreviousValue) {
                    // One lookup both finds and reserves the entry; the resolving runs only when
                    // the value is new to the selection.
                    auto [it, bNew] = mapResolved.try_emplace(std::u16string(strValue.View()));
                    if (bNew)
                        it->second = helper.ResolveImageFile(pFile);
                    strPreviousValue = strValue;
                    strPreviousLocation = it->second;
                }
                strLocation = strPreviousLocation;
            } else {
                // Any other value may resolve differently for each file that holds it, so it is
                // neither cached nor taken from the previous file.
                strLocation = helper.ResolveImageFile(pFile);
            }
        }
        // Skips the hash lookup for runs of equal locations. The flag is needed because
        // strLastAdded starts empty: without it, a first file with an empty location would never
        // be added.
        if (!bAddedAny || strLocation != strLastAdded)
            setLocations.Add(strLocation, i);
        bAddedAny = true;
        strLastAdded = strLocation;
        double dOffset = 0;
        pFile->GetFieldValue(pOffset, nullptr, &dOffset, kValueStored);
        const auto nOffset = static_cast<int64_t>(dOffset);
        if (nOffset <= 0 || (nPreviousOffset >= 0 && nOffset != nPreviousOffset))
            bSharedThumbnail = false;
        nPreviousOffset = nOffset;
    }

    // Reading and decoding a picture can be slow; other threads must not wait for the library
    // meanwhile.
    lock.reset();
    bool bLoaded = false;
    // Several locations still count as one picture when the files share a thumbnail: three files
    // with covers in different folders but the same offset 4096 show the first cover.
    if (setLocations.GetCount() == 1 || (bSharedThumbnail && setLocations.GetCount() >= 2)) {
        const CWString strLocation = setLocations.First();
        CMediaFile* pFirst = apFiles[static_cast<size_t>(setLocations.FirstFile())];
        std::unique_ptr<CVXImage> spLoaded = CreateVXImage();
        if (strLocation == kImageFileInternal) {
            CFileName mediaName;
            pFirst->GetFileNameObject(mediaName, 1);
            CAnalyzerHelper analyzer(mediaName.GetPackedName());
            bool bDelete = false;
            // A file that cannot be opened gives an empty name, which then counts as a failed
            // load.
            const CWString strExtracted = analyzer.Open(false) ? analyzer.ExtractPicture(bDelete) : CWString();
            if (strExtracted.IsNotEmpty()) {
                bLoaded = spLoaded && LoadPicture(strExtracted, *spLoaded, extra);
                if (bLoaded) {
                    strPath = strExtracted;
                    extra.nFileSize = GetFileSizeByName(strExtracted);
                }
                // Comes last, since loading and measuring both need the extracted file; it is done
                // after a failed load too.
                if (bDelete)
                    DeleteCoverArtTempFile(strExtracted);
            }
        } else if (strLocation.IsNotEmpty()) {
            bLoaded = spLoaded && LoadPicture(strLocation, *spLoaded, extra);
            if (bLoaded) {
                strPath = strLocation;
                extra.nFileSize = GetFileSizeByName(strLocation);
            }
        }
        // The picture is handed over only after a full load. Clearing the reference is limited to
        // a selection of one file whose picture is provably gone, so a failed load in a larger
        // selection changes no record.
        if (bLoaded)
            spImage = std::move(spLoaded);
        else if (nFiles == 1 && IsProvablyGone(strLocation))
            (void)pFirst->SetString(kFieldImageFile, CWString(), true);
    }

    // The order of the tests matters, as each relies on the earlier ones having failed. Two files
    // with the same external cover and one without a picture have no embedded picture but two
    // locations, "" and the path, and give "<various external images>". One embedded and one
    // external picture fall through to "<various images>".
    if (nFiles == 0)
        strDescription = Translate(u"no files selected");
    else if (nNoPicture == nFiles)
        strDescription = Translate(u"no image");
    else if (nEmbedded == nFiles && bLoaded)
        strDescription = Translate(u"inside file");
    else if (nEmbedded == nFiles)
        strDescription = Translate(nFiles < 2 ? u"<failed to load from inside file>" : u"<various internal images>");
    else if (nEmbedded == 0 && setLocations.GetCount() == 1)
        strDescription = CWString::FormatNew(u"%s", setLocations.First());
    else if (nEmbedded == 0)
        strDescription = Translate(u"<various external images>");
    else
        strDescription = Translate(u"<various images>");
    // Adds dimensions and size, as in "  (600x600 - " followed by the size text; bLoaded
    // guarantees that spImage is set here.
    if (bLoaded && extra.nFileSize > 0)
        strDescription += CWString::FormatNew(u"  (%dx%d - %s)", spImage->GetWidth(), spImage->GetHeight(),
                                              FormatByteSize(extra.nFileSize));
    return 1;
}

// Wraps the file into a selection of one, and so shares its side effect: a provably stale picture
// reference is cleared from the record. Without a record it returns 0 and leaves both output
// values untouched.
int LoadFileImage(std::unique_ptr<CVXImage>& spImage, CMediaFile* pFile, uint64_t* pChecksum, int64_t* pFileSize)
{
    spImage.reset();
    if (!pFile)
        return 0;
    CMediaInfoArray files = CMediaInfoArray::ConstructFromFile(pFile);
    CLibraryToolContext context;
    context.pFiles = &files;
    CWString strPath;
    CWString strDescription;
    SSelectionImageExtra extra;
    extra.pChecksum = pChecksum;
    (void)GetSelectionImage(context, spImage, strPath, strDescription, &extra);
    // 0 when no picture was loaded.
    if (pFileSize)
        *pFileSize = extra.nFileSize;
    return spImage ? 1 : 0;
}

// Returns 0 only for an empty selection. An unknown field gives 1 with the outputs at their reset
// state: no text, no button, not editable.
int GetFieldEditState(CLibraryToolContext& context, const CWString& strFieldName, CWString& strValue, int& bEditable,
                      int& nButtonKind, CWString& strButtonCaption, bool bCheckReadOnly)
{
    bEditable = 0;
    strValue.Empty();
    strButtonCaption.Empty();
    nButtonKind = kFieldButtonNone;
    if (!context.pFiles || context.pFiles->GetCount() == 0)
        return 0;
    const std::vector<CMediaFile*> apFiles = ExistingRecords(*context.pFiles);
    CLibraryField* pField = FindLibraryField(LibraryOf(*context.pFiles), strFieldName);
    if (!pField || apFiles.empty())
        return 1;
    const CFieldRef field(pField->m_strName);
    const CWString strFirst = apFiles.front()->GetString(field);
    bool bUniform = true;
    // Stops at the first difference, so a mixed selection seldom reads all its records.
    for (size_t i = 1; i < apFiles.size() && bUniform; ++i)
        bUniform = apFiles[i]->GetString(field) == strFirst;
    // The comparison uses the default text of the value; the display form is fetched once, for the
    // box.
    strValue = bUniform ? apFiles.front()->GetString(field, kValueDisplay) : GetVariesText();
    bEditable = 1;
    switch (pField->m_nEditType) {
    case EditFilename:
        nButtonKind = kFieldButtonRename;
        // Files with different names cannot take one new name, so the box is locked and keeps the
        // "varies" text.
        if (!bUniform) {
            bEditable = 0;
        } else if (!CanRenameAll(apFiles)) {
            bEditable = 0;
            // SetFieldValueForSelection refuses this same translated text, so it cannot become a
            // file name.
            strValue = Translate(kCannotRename);
        }
        break;
    case EditCannotEdit:
        bEditable = 0;
        break;
    case EditClearOnly:
        nButtonKind = kFieldButtonCaption;
        strButtonCaption = u"Clear";
        break;
    case EditLargeValue:
        nButtonKind = kFieldButtonCaption;
        strButtonCaption = u"Edit";
        break;
    default:
        break;
    }
    // Can only take the right to edit away: one read-only file locks the field for the whole
    // selection, whatever the edit type allowed.
    if (bCheckReadOnly) {
        for (CMediaFile* pFile : apFiles) {
            if (pFile->GetString(kReadOnlyField) == u"1")
                bEditable = 0;
        }
    }
    return 1;
}

// A refused value also returns 1, so pbChanged is what tells the caller whether a record changed;
// 0 means there was no selection.
int SetFieldValueForSelection(CLibraryToolContext& context, const CWString& strFieldName, CWString strValue,
                              int* pbChanged)
{
    if (pbChanged)
        *pbChanged = 0;
    if (!context.pFiles || context.pFiles->GetCount() == 0)
        return 0;
    CLibraryField* pField = FindLibraryField(LibraryOf(*context.pFiles), strFieldName);
    // The "varies" text coming back means the user left the box alone; storing it would overwrite
    // the differing values of all the files.
    if (!pField || strValue == GetVariesText())
        return 1;
    // The placeholder an empty box shows is never stored.
    if (strValue == pField->m_strName || strValue == pField->GetTranslatedName())
        strValue.Empty();
    // Lists the types that may be written; a type not named here, EditCannotEdit among them, ends
    // in the default and changes nothing.
    switch (pField->m_nEditType) {
    case EditStandard:
    case EditLargeValue:
    case EditFiveStars:
        break;
    case EditClearOnly:
        // Such a field can be emptied but not given a new value.
        if (strValue.IsNotEmpty())
            return 1;
        break;
    case EditFilename:
        if (strValue == Translate(kCannotRename))
            return 1;
        break;
    default:
        return 1;
    }
    // The checks that can refuse come before this call, so that no early return leaves a begun
    // batch without its end.
    if (!BeginLibraryBatchUpdate(context))
        return 1;
    const CFieldRef field(pField->m_strName);
    bool bChanged = false;
    // Goes on after a file that reports no change; one changed file is enough to set the flag.
    for (CMediaFile* pFile : ExistingRecords(*context.pFiles)) {
        if (pFile->SetFromEditValue(field, strValue, true))
            bChanged = true;
    }
    (void)EndLibraryBatchUpdate(context, kLibraryToolConfirmThreshold);
    if (pbChanged)
        *pbChanged = bChanged ? 1 : 0;
    return 1;
}

// Returns 0 only for an empty selection. A missing record gives 1 with both texts empty.
int GetFormatSummary(CLibraryToolContext& context, CWString& strTitle, CWString& strText)
{
    strTitle.Empty();
    strText.Empty();
    if (!context.pFiles || context.pFiles->GetCount() == 0)
        return 0;
    // Settled before a file is opened, so a large selection costs no analysis.
    if (context.pFiles->GetCount() > 1) {
        strTitle = Translate(u"Format");
        strText = Translate(u"Only available for single selections");
        return 1;
    }
    CMediaFile* pFile = context.pFiles->GetFileAt(0);
    if (!pFile)
        return 1;
    CFileName name;
    pFile->GetFileNameObject(name, 1);
    strTitle = name.GetFileType();
    strTitle.MakeUpper();
    CAnalyzerHelper analyzer(name.GetPackedName());
    // A failed open leaves the text empty and ends in "n/a", the same as a file with no
    // description; the title is already set by then.
    if (analyzer.Open(false))
        strText = analyzer.GetFormatDescription();
    if (strText.IsEmpty())
        strText = Translate(u"n/a");
    return 1;
}
