/*
 * Saves a file list as a playlist in a chosen format. The format name and options become a style;
 * the list is then built in memory, entry by entry in the order of the files, and written in one
 * go as UTF-8. The "mpl" format bypasses this and goes to the library's XML export.
 */
#include "automation/objects/PlaylistFileWriter.h"

#include <cmath>
#include <filesystem>

#include "core/NumberText.h"
#include "core/TextCleanup.h"
#include "library/filelists/FileListXml.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/storage/MediaFile.h"
#include "system/files/TextFile.h"

namespace {

enum class EWriter { M3U, ASX };

// Filled by position in the brace lists below, so the order of the fields must not change without
// them. The extended flag matters for M3U alone.
struct SListStyle {
    EWriter eWriter = EWriter::M3U;
    bool bRelative = false;
    bool bExtended = false; // "#EXTM3U" and "#EXTINF" lines
    bool bDropLeadingSlash = false;
};

SListStyle HandheldStyle(int nOptions)
{
    switch (nOptions) {
    case 0:
        return {EWriter::M3U, true, false, false};
    case 1:
        return {EWriter::M3U, false, false, false};
    case 2:
    case 6: // without drive letters: the same as a full path here
        return {EWriter::M3U, false, false, false};
    case 7:
        return {EWriter::M3U, false, true, true};
    case 4:
        return {EWriter::ASX, false, false, false};
    case 5: // without drive letters: the same as 4 here
        return {EWriter::ASX, false, false, false};
    // Takes 3 and any number not listed, negative ones included.
    default:
        return {EWriter::ASX, true, false, false};
    }
}

// A file's name as the list holds it.
CWString ListPath(const CWString& strFile, const CWString& strListPath, const SListStyle& style)
{
    namespace fs = std::filesystem;
    std::string strPath = strFile.ToUtf8();
    if (style.bRelative) {
        // Relative to the folder of the list itself: for /music/lists/x.m3u the file
        // /music/a/b.mp3 becomes ../a/b.mp3.
        const fs::path folder = fs::path(strListPath.ToUtf8()).parent_path();
        std::error_code error;
        // Works on the text alone, without touching the disk. The result is empty when no relative
        // path exists, as between an absolute and a relative path; the full path then stays.
        const fs::path relative = fs::path(strPath).lexically_relative(folder);
        if (!relative.empty())
            strPath = relative.string();
    }
    // Mount points play the part of drive letters: without one the path starts at the root.
    if (style.bDropLeadingSlash)
        while (!strPath.empty() && strPath.front() == '/')
            strPath.erase(0, 1);
    return CWString::FromUtf8(strPath);
}

bool WriteList(const CMediaInfoArray& files, const CWString& strPath, const SListStyle& style)
{
    CWString strText = style.eWriter == EWriter::ASX ? CWString(u"<ASX version=\"3.0\">\r\n<TITLE></TITLE>\r\n")
                       : style.bExtended             ? CWString(u"#EXTM3U\r\n")
                                                     : CWString();
    for (int i = 0; i < files.GetCount(); ++i) {
        const CWString strFile = files.GetFieldByNameAt(i, u"Filename", kValueStored);
        // Skipped before anything is written for the entry, so no #EXTINF line is left without its
        // path.
        if (strFile.IsEmpty())
            continue;
        const CWString strEntry = ListPath(strFile, strPath, style);
        if (style.eWriter == EWriter::ASX) {
            CWString strEscaped = strEntry;
            // Quotes and ampersands in a file name would otherwise break the HREF attribute.
            EscapeHtmlEntities(strEscaped);
            strText += u"<ENTRY><REF HREF=\"" + strEscaped + u"\"/></ENTRY>\r\n";
            continue;
        }
        if (style.bExtended) {
            // Whole seconds, cut off: "215.8" gives 215. A value that isn't finite is written as
            // 0, because converting it to an integer is undefined.
            const double dSeconds = std::trunc(TextToDouble(files.GetFieldByNameAt(i, u"Duration", kValueStored)));
            strText += u"#EXTINF:" + Int64ToText(std::isfinite(dSeconds) ? int64_t(dSeconds) : 0) + u"," +
                       files.GetFieldByNameAt(i, u"Artist", kValueStored) + u" - " +
                       files.GetFieldByNameAt(i, u"Name", kValueStored) + u"\r\n";
        }
        strText += strEntry + u"\r\n";
    }
    if (style.eWriter == EWriter::ASX)
        strText += u"</ASX>\r\n";
    return SaveTextFile(strText, strPath, eTextFileUtf8);
}

} // namespace

// The options mean different things by format: for "m3u" bit 0 asks for relative paths (1 and 3
// do, 0 and 2 don't), "mpl" ignores them, and "handheld" takes them as a whole number that picks
// the style.
bool SaveFileListAs(const CMediaInfoArray& files, const CWString& strPath, const CWString& strFormat, int nOptions)
{
    if (strPath.IsEmpty())
        return false;
    if (strFormat.CompareNoCase(u"m3u") == 0)
        return WriteList(files, strPath, {EWriter::M3U, (nOptions & 1) != 0, false, false});
    if (strFormat.CompareNoCase(u"mpl") == 0)
        return ExportFileListXml(files, CWString(), strPath);
    if (strFormat.CompareNoCase(u"handheld") == 0)
        return WriteList(files, strPath, HandheldStyle(nOptions));
    return false;
}
