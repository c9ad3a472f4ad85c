#include "modules/tools/TagAnalyzer.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "core/ByteBuffer.h"
#include "core/FileDescriptor.h"
#include "core/NumberText.h"
#include "core/Utf8.h"
#include "modules/tools/PlaylistFile.h"
#include "platform/media/MediaDiscovery.h"
#include "system/files/FileOps.h"
#include "system/files/PathText.h"
#include "system/modules/FieldNames.h"
#include "system/modules/ModuleLoader.h"

namespace {

// The media type of a file that is no media file.
constexpr char16_t kMediaTypeData[] = u"Data";

struct SMediaKind {
    const char16_t* m_pszMediaType;
    std::u16string_view m_svFileTypes; // each type between blanks
};

// Known by the name alone: images are never opened to be told apart.
const SMediaKind kMediaKinds[] = {
    {u"Audio", u" mp3 mp2 mpc m4a m4b m4p m4r aac flac fla ogg oga opus spx wav wv ape aif aiff aifc afc wma tta "
               u"mka ac3 dts mid midi mod module nst wow s3m it xm "},
    {u"Video", u" mp4 m4v mov mkv webm avi wmv asf mpg mpeg m2ts mts ts vob flv ogv 3gp 3g2 divx "},
    {u"Image", u" jpg jpeg jpe png gif bmp tif tiff webp heic heif "},
};

// Empty when the type is none of the known ones.
std::u16string MediaTypeOfFileType(const CWString& strFileType)
{
    if (strFileType.IsEmpty())
        return {};
    if (IsPlaylistFileType(strFileType))
        return u"Playlist";
    const std::u16string strBlanked = u" " + std::u16string(strFileType.View()) + u" ";
    for (const SMediaKind& kind : kMediaKinds) {
        if (kind.m_svFileTypes.find(strBlanked) != std::u16string_view::npos)
            return kind.m_pszMediaType;
    }
    return {};
}

// A picture's width and height from its header; nothing for a file the picture loaders cannot read.
void ReadPictureSize(const CWString& strPath, CTagValues& values)
{
    int nWidth = 0;
    int nHeight = 0;
    if (!gdk_pixbuf_get_file_info(strPath.ToUtf8().c_str(), &nWidth, &nHeight) || nWidth <= 0 || nHeight <= 0)
        return;
    values[kFieldWidth] = std::u16string(IntToText(nWidth).View());
    values[kFieldHeight] = std::u16string(IntToText(nHeight).View());
}

// Images are told by their type alone; the other media go to TagLib.
bool TakesTagRead(std::u16string_view svMediaType)
{
    return !svMediaType.empty() && svMediaType != u"Image";
}

const char* PictureExtension(const std::string& strData)
{
    if (strData.starts_with("\xFF\xD8"))
        return "jpg";
    if (strData.starts_with("\x89PNG"))
        return "png";
    if (strData.starts_with("GIF8"))
        return "gif";
    if (strData.starts_with("BM"))
        return "bmp";
    if (strData.starts_with("RIFF") && strData.size() >= 12 && strData.compare(8, 4, "WEBP") == 0)
        return "webp";
    return "jpg";
}

// A new file of its own (mkstemps never reuses a name); empty when it cannot be written.
CWString WriteNewPictureFile(const CWString& strFolder, const std::string& strData)
{
    const std::string strSuffix = std::string(".") + PictureExtension(strData);
    std::string strTemplate = ToStandardUtf8(strFolder.View());
    if (!strTemplate.empty() && strTemplate.back() != '/')
        strTemplate += '/';
    strTemplate += "Picture XXXXXX" + strSuffix;
    CFileDescriptor file(mkstemps(strTemplate.data(), static_cast<int>(strSuffix.size())));
    if (!file.IsValid())
        return {};
    if (!WriteAllToFd(file.Get(), strData.data(), strData.size()) || file.Close() != 0) {
        unlink(strTemplate.c_str());
        return {};
    }
    return FromStandardUtf8(strTemplate);
}

// The stream facts GStreamer finds in a file TagLib could not open, or only the length TagLib
// could not find; false when it cannot play it.
bool AddDiscoveredFacts(const CWString& strPath, CTagValues& values, bool bLengthOnly = false)
{
    SMediaStreamFacts facts;
    if (!DiscoverMediaStreamFacts(strPath, facts))
        return false;
    if (facts.m_dDurationSeconds > 0)
        values[kFieldDuration] = std::u16string(DoubleToText(facts.m_dDurationSeconds).View());
    if (bLengthOnly)
        return true;
    const std::pair<const char16_t*, int> aCounts[] = {
        {kFieldSampleRate, facts.m_nSampleRate},
        {kFieldChannels, facts.m_nChannels},
        {kFieldBitrate, facts.m_nBitrate / 1000},
    };
    for (const auto& [pszField, nValue] : aCounts) {
        if (nValue > 0)
            values[pszField] = std::u16string(IntToText(nValue).View());
    }
    return true;
}

} // namespace

void CTagAnalyzerObject::Configure(bool bExpandPlaylists, bool bAcceptDataFiles, int /*nImageOptions*/,
                                   bool /*bAnalyzerOption*/)
{
    m_bExpandPlaylists = bExpandPlaylists;
    m_bAcceptDataFiles = bAcceptDataFiles;
}

bool CTagAnalyzerObject::Open(std::u16string_view strPath, std::u16string_view strFileType)
{
    m_aEntries.clear();
    m_bOpenedPlaylist = false;
    m_strOpenFailure.Empty();
    const CWString strFile(strPath);
    if (strFile.IsEmpty())
        return false;
    CWString strType(strFileType);
    strType.MakeLower();
    if (strType.IsEmpty())
        strType = GetFileTypeOfPath(strFile);
    // An address (a stream, a stream playlist) is no file on disk: its entry has no disk values.
    const bool bAddress = strFile.Find(u"://") > 0 && !strFile.StartsWith(u"file://", ECase::Insensitive);
    if (IsCueSheetFileType(strType) && (m_bExpandPlaylists || !bAddress))
        return OpenCueSheet(strFile);
    const bool bPlaylist = IsPlaylistFile(strFile, strType);
    // The one look at the file serves its entry's size too; a file TagLib will read is opened
    // for it by that look.
    struct stat st {};
    STagSource source;
    if (bAddress) {
    } else if (!bPlaylist && TakesTagRead(MediaTypeOfFileType(strType))) {
        if (!OpenTagSource(strFile, source, st) && ::stat(strFile.ToUtf8().c_str(), &st) != 0)
            return false;
    } else if (::stat(strFile.ToUtf8().c_str(), &st) != 0) {
        return false;
    }
    if (!bAddress && S_ISDIR(st.st_mode))
        return false;
    m_bOpenedPlaylist = bPlaylist;
    std::vector<SPlaylistEntry> aListed;
    // A playlist that does not read as its kind is no playlist, listed or not. One on the web
    // is read when it is played: an entry of another list is kept as the address it is.
    if (bPlaylist && (m_bExpandPlaylists || !bAddress) &&
        !ReadPlaylistEntries(strFile, strType, aListed, &m_strOpenFailure))
        return false;
    if (!bPlaylist || !m_bExpandPlaylists) {
        SEntry& entry = m_aEntries.emplace_back(strFile, strType, bPlaylist);
        if (!bAddress)
            entry.m_oDisk = DiskFileInfoFromStat(st);
        else if (bPlaylist)
            entry.m_values[kFieldMediaType] = u"Playlist";
        entry.m_source = std::move(source);
        return true;
    }
    // A playlist inside a playlist stays one entry: expanding it could loop.
    for (const SPlaylistEntry& listed : aListed) {
        const CWString strEntryType = GetFileTypeOfPath(listed.strPath);
        SEntry& entry = m_aEntries.emplace_back(listed.strPath, strEntryType, IsPlaylistFileType(strEntryType));
        // The playlist's title and length stand until the file's own tags tell better.
        if (listed.strTitle.IsNotEmpty())
            entry.m_values[kFieldName] = std::u16string(listed.strTitle.View());
        if (listed.dSeconds > 0)
            entry.m_values[kFieldDuration] = std::u16string(DoubleToText(listed.dSeconds).View());
    }
    return true;
}

bool CTagAnalyzerObject::OpenCueSheet(const CWString& strFile)
{
    SCueSheet sheet;
    if (!ReadCueSheet(strFile, sheet)) {
        m_strOpenFailure = u"it names no audio track of an image file beside it";
        return false;
    }
    m_bOpenedPlaylist = true;
    // Not expanded, the sheet is one playlist entry, as any playlist is.
    if (!m_bExpandPlaylists) {
        SEntry& entry = m_aEntries.emplace_back(strFile, CWString(u"cue"), true);
        if (SDiskFileInfo disk; ReadDiskFileInfo(strFile, disk))
            entry.m_oDisk = disk;
        return true;
    }
    for (const SCueSheetTrack& track : sheet.aTracks) {
        // The track's own name: a record per range of the one image.
        const CWString strName = track.strImage + CWString::FormatNew(u";%d", track.nNumber);
        SEntry& entry = m_aEntries.emplace_back(strName, GetFileTypeOfPath(track.strImage), false);
        entry.m_oCue = track;
        entry.m_strCueAlbum = sheet.strTitle;
        entry.m_strCuePerformer = sheet.strPerformer;
    }
    return true;
}

void CTagAnalyzerObject::AddCueValues(SEntry& entry)
{
    const SCueSheetTrack& track = *entry.m_oCue;
    CTagValues& values = entry.m_values;
    const auto set = [&](const char16_t* pszField, const CWString& strValue) {
        if (strValue.IsNotEmpty())
            values[pszField] = std::u16string(strValue.View());
    };
    set(kFieldName, track.strTitle);
    set(kFieldArtist, track.strPerformer.IsNotEmpty() ? track.strPerformer : entry.m_strCuePerformer);
    set(kFieldAlbum, entry.m_strCueAlbum);
    set(kFieldTrackNumber, IntToText(track.nNumber));
    set(kFieldPlaybackRange, CuePlaybackRange(track));
    const auto itDuration = values.find(kFieldDuration);
    const double dImageSeconds = itDuration == values.end() ? 0 : TextToDouble(CWString(itDuration->second));
    const double dEnd = track.nEndFrames >= 0 ? static_cast<double>(track.nEndFrames) / 75 : dImageSeconds;
    const double dSeconds = dEnd - static_cast<double>(track.nStartFrames) / 75;
    if (dSeconds > 0)
        values[kFieldDuration] = std::u16string(DoubleToText(dSeconds).View());
    else
        values.erase(kFieldDuration);
}

std::u16string CTagAnalyzerObject::GetFileName(int nEntry) const
{
    if (nEntry < 0 || nEntry >= GetEntryCount())
        return {};
    return std::u16string(m_aEntries[nEntry].m_strPath.View());
}

bool CTagAnalyzerObject::HasInfo(int nEntry)
{
    SEntry* pEntry = FindEntry(nEntry);
    if (!pEntry)
        return false;
    if (m_bAcceptDataFiles)
        return true;
    ReadEntry(*pEntry);
    const auto it = pEntry->m_values.find(kFieldMediaType);
    return it == pEntry->m_values.end() || it->second != kMediaTypeData;
}

bool CTagAnalyzerObject::GetFileFacts(int nEntry, int64_t& nSize, int64_t& nLastWriteTime) const
{
    if (nEntry < 0 || nEntry >= GetEntryCount() || !m_aEntries[nEntry].m_oDisk)
        return false;
    nSize = m_aEntries[nEntry].m_oDisk->m_nSize;
    nLastWriteTime = m_aEntries[nEntry].m_oDisk->m_nLastWriteTime;
    return true;
}

std::u16string CTagAnalyzerObject::GetInfoString(int nEntry, std::u16string_view strName)
{
    SEntry* pEntry = FindEntry(nEntry);
    if (!pEntry)
        return {};
    ReadEntry(*pEntry);
    const auto it = pEntry->m_values.find(strName);
    return it == pEntry->m_values.end() ? std::u16string() : it->second;
}

void CTagAnalyzerObject::VisitInfoValues(int nEntry,
                                         const std::function<void(std::u16string_view, std::u16string_view)>& fnVisit)
{
    SEntry* pEntry = FindEntry(nEntry);
    if (!pEntry)
        return;
    ReadEntry(*pEntry);
    for (const auto& [strName, strValue] : pEntry->m_values) {
        if (!strValue.empty())
            fnVisit(strName, strValue);
    }
}

void CTagAnalyzerObject::SetInfoString(int nEntry, std::u16string_view strName, std::u16string_view strValue)
{
    SEntry* pEntry = FindEntry(nEntry);
    if (!pEntry)
        return;
    // Read first, so that a later read does not overwrite the change.
    ReadEntry(*pEntry);
    const std::u16string strKey(strName);
    if (strValue.empty())
        pEntry->m_values.erase(strKey);
    else
        pEntry->m_values[strKey] = strValue;
    pEntry->m_changes[strKey] = strValue;
}

bool CTagAnalyzerObject::SaveInfo(int nEntry)
{
    SEntry* pEntry = FindEntry(nEntry);
    if (!pEntry)
        return false;
    pEntry->m_strSaveError.clear();
    if (pEntry->m_changes.empty() && !pEntry->m_bPictureChanged)
        return true;
    const auto fail = [&](std::string_view svReason) {
        pEntry->m_strSaveError = std::u16string(FromStandardUtf8(svReason).View());
        return false;
    };
    // A read-only file keeps its tags, also for a user whom the system would let write.
    bool bReadOnly = false;
    (void)CanWriteFile(pEntry->m_strPath, &bReadOnly);
    if (bReadOnly)
        return fail("the file is read-only");
    if (pEntry->m_bFactsOnly || pEntry->m_oCue)
        return fail("the file has no tags of its own");
    std::string strReason;
    if (!WriteTagValues(pEntry->m_strPath, pEntry->m_changes, strReason))
        return fail(strReason);
    pEntry->m_changes.clear();
    if (pEntry->m_bPictureChanged && !WriteEmbeddedPicture(pEntry->m_strPath, pEntry->m_strPicture))
        return fail("the picture could not be saved");
    ForgetReading(*pEntry);
    return true;
}

std::u16string CTagAnalyzerObject::GetSaveError(int nEntry) const
{
    if (nEntry < 0 || nEntry >= GetEntryCount())
        return {};
    return m_aEntries[nEntry].m_strSaveError;
}

bool CTagAnalyzerObject::RemoveTags(int nEntry)
{
    SEntry* pEntry = FindEntry(nEntry);
    if (!pEntry || pEntry->m_bFactsOnly || pEntry->m_oCue || MediaTypeOfFileType(pEntry->m_strFileType) == u"Image")
        return false;
    // The handle Open kept must not hold the file while it is rewritten.
    pEntry->m_source = STagSource();
    const bool bRemoved = RemoveAllTags(pEntry->m_strPath);
    pEntry->m_changes.clear();
    ForgetReading(*pEntry);
    return bRemoved;
}

void CTagAnalyzerObject::ForgetReading(SEntry& entry)
{
    entry.m_bPictureChanged = false;
    entry.m_strPicture.clear();
    entry.m_values.clear();
    entry.m_oDisk.reset();
    // A handle opened before would read the file at its old length.
    entry.m_source = STagSource();
    entry.m_bRead = false;
    entry.m_bPictureRead = false;
    entry.m_embedded = {};
}

std::u16string CTagAnalyzerObject::ExtractPictureToFile(int nEntry, std::u16string_view strFolder)
{
    const SEmbeddedPicture* pPicture = FindEmbeddedPicture(nEntry);
    if (!pPicture || pPicture->m_strData.empty())
        return {};
    return std::u16string(WriteNewPictureFile(CWString(strFolder), pPicture->m_strData).View());
}

bool CTagAnalyzerObject::HasPicture(int nEntry)
{
    const SEmbeddedPicture* pPicture = FindEmbeddedPicture(nEntry);
    return pPicture && !pPicture->m_strData.empty();
}

const SEmbeddedPicture* CTagAnalyzerObject::FindEmbeddedPicture(int nEntry)
{
    SEntry* pEntry = FindEntry(nEntry);
    if (!pEntry || pEntry->m_bFactsOnly || MediaTypeOfFileType(pEntry->m_strFileType) == u"Image")
        return nullptr;
    ReadEntry(*pEntry);
    // A file that was not given to TagLib for its values (no media by its type) may still
    // carry a tag.
    if (!pEntry->m_bPictureRead) {
        pEntry->m_bPictureRead = true;
        if (!ReadEmbeddedPicture(pEntry->DiskPath(), pEntry->m_embedded))
            pEntry->m_embedded = {};
    }
    return &pEntry->m_embedded;
}

bool CTagAnalyzerObject::SetPicture(int nEntry, std::u16string_view strPicturePath)
{
    SEntry* pEntry = FindEntry(nEntry);
    if (!pEntry || pEntry->m_bFactsOnly || pEntry->m_oCue || MediaTypeOfFileType(pEntry->m_strFileType) == u"Image" ||
        !CanHoldPictures(pEntry->m_strPath))
        return false;
    std::string strData;
    if (!strPicturePath.empty()) {
        // A local picture only: the writer never fetches addresses.
        const CWString strPicture(strPicturePath);
        CByteBuffer buffer;
        if (strPicture.Find(u"://") >= 0 || !buffer.LoadFromFileOrUrl(strPicture))
            return false;
        strData.assign(reinterpret_cast<const char*>(buffer.GetData()), buffer.GetLength());
        if (*PictureMimeType(strData) == '\0')
            return false;
    }
    pEntry->m_strPicture = std::move(strData);
    pEntry->m_bPictureChanged = true;
    return true;
}

CTagAnalyzerObject::SEntry* CTagAnalyzerObject::FindEntry(int nEntry)
{
    if (nEntry < 0 || nEntry >= GetEntryCount())
        return nullptr;
    return &m_aEntries[nEntry];
}

void CTagAnalyzerObject::ReadEntry(SEntry& entry)
{
    if (entry.m_bRead)
        return;
    entry.m_bRead = true;
    // Open's file serves this read only: it is closed when the read ends, whichever way.
    STagSource source = std::move(entry.m_source);
    // One look at the file for whether it is there and its size, unless Open had one.
    if (!entry.m_oDisk) {
        SDiskFileInfo disk;
        if (!ReadDiskFileInfo(entry.DiskPath(), disk))
            return;
        entry.m_oDisk = disk;
    }
    CTagValues& values = entry.m_values;
    values[kFieldFileSize] = std::u16string(Int64ToText(entry.m_oDisk->m_nSize).View());
    if (entry.m_strFileType.IsNotEmpty())
        values[kFieldFileType] = std::u16string(entry.m_strFileType.View());
    values[kFieldMediaType] = ReadMediaValues(entry, source);
    if (entry.m_oCue)
        AddCueValues(entry);
}

std::u16string CTagAnalyzerObject::ReadMediaValues(SEntry& entry, STagSource& source)
{
    CTagValues& values = entry.m_values;
    // A type that names no media is data, whatever TagLib would make of the content.
    // An iTunes or My Movies export is a playlist by what it holds, not by its type.
    std::u16string strMediaType = entry.m_bFactsOnly ? u"Playlist" : MediaTypeOfFileType(entry.m_strFileType);
    if (strMediaType.empty()) {
        // A bare ID3v2 tag in a file of its own is data, with the tag's values.
        if (entry.m_strFileType == u"id3" && !entry.m_bFactsOnly)
            (void)ReadTagValues(entry.DiskPath(), values, &entry.m_embedded,
                                source.m_file.IsValid() ? &source : nullptr);
        return kMediaTypeData;
    }
    if (strMediaType == u"Image" && !entry.m_bFactsOnly)
        ReadPictureSize(entry.DiskPath(), values);
    if (entry.m_bFactsOnly || !TakesTagRead(strMediaType))
        return strMediaType;
    // The picture comes from the same reading: the file is opened once.
    const ETagRead eRead = ReadTagValues(entry.DiskPath(), values, &entry.m_embedded,
                                         source.m_file.IsValid() ? &source : nullptr);
    entry.m_bPictureRead = true;
    // What TagLib cannot open may still play: its length comes from GStreamer.
    if (eRead == ETagRead::Unreadable && (strMediaType == u"Audio" || strMediaType == u"Video") &&
        AddDiscoveredFacts(entry.DiskPath(), values))
        return strMediaType;
    // An Ogg FLAC stream written as it was encoded leaves its length out of its stream information.
    if (eRead == ETagRead::Stream && !values.contains(kFieldDuration))
        (void)AddDiscoveredFacts(entry.DiskPath(), values, true);
    // TagLib cannot tell a video, and does not read every audio type: those go by their type.
    if (strMediaType == u"Audio" && eRead != ETagRead::Stream && IsTagLibFileType(entry.m_strFileType))
        return kMediaTypeData;
    return strMediaType;
}

HALVORA_MODULE_ENTRY IToolsTagAnalyzer* CreateTagAnalyzer(int nVersion)
{
    if (nVersion != IToolsTagAnalyzer::c_nInterfaceVersion)
        return nullptr;
    return new CTagAnalyzerObject;
}
