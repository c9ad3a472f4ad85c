#pragma once
// The tag analyzer of the tools module: the entries of one opened file, each read on first
// use and written back on request.
// Thread: an object belongs to one thread at a time.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/WString.h"
#include "modules/tools/CueSheetFile.h"
#include "modules/tools/TagFile.h"
#include "system/files/FileOps.h"
#include "system/modules/IToolsTags.h"

class CTagAnalyzerObject final : public IToolsTagAnalyzer {
public:
    void Configure(bool bExpandPlaylists, bool bAcceptDataFiles, int nImageOptions, bool bAnalyzerOption) override;
    bool Open(std::u16string_view strPath, std::u16string_view strFileType) override;
    std::u16string GetOpenFailure() const override { return std::u16string(m_strOpenFailure.View()); }
    int GetEntryCount() const override { return static_cast<int>(m_aEntries.size()); }
    std::u16string GetFileName(int nEntry) const override;
    bool HasInfo(int nEntry) override;
    bool GetFileFacts(int nEntry, int64_t& nSize, int64_t& nLastWriteTime) const override;
    bool WantsAnalysis() const override { return m_bOpenedPlaylist; }
    std::u16string GetInfoString(int nEntry, std::u16string_view strName) override;
    void SetInfoString(int nEntry, std::u16string_view strName, std::u16string_view strValue) override;
    bool SaveInfo(int nEntry) override;
    std::u16string ExtractPictureToFile(int nEntry, std::u16string_view strFolder) override;
    bool HasPicture(int nEntry) override;
    void VisitInfoValues(int nEntry,
                         const std::function<void(std::u16string_view, std::u16string_view)>& fnVisit) override;
    bool SetPicture(int nEntry, std::u16string_view strPicturePath) override;
    bool RemoveTags(int nEntry) override;
    std::u16string GetSaveError(int nEntry) const override;

private:
    struct SEntry {
        SEntry(const CWString& strPath, const CWString& strFileType, bool bFactsOnly)
            : m_strPath(strPath), m_strFileType(strFileType), m_bFactsOnly(bFactsOnly)
        {
        }

        // The file on disk: the path, or for a cue track the image the path names with ";track".
        const CWString& DiskPath() const { return m_oCue ? m_oCue->strImage : m_strPath; }

        CWString m_strPath;
        CWString m_strFileType;
        // A track of a cue sheet: a range of its image, whose tags are not its own to write.
        std::optional<SCueSheetTrack> m_oCue;
        CWString m_strCueAlbum;
        CWString m_strCuePerformer;
        // A playlist that is not expanded gives its file facts only.
        bool m_bFactsOnly;
        bool m_bRead = false;
        // The file's size and time from the one look at it: Open's, for a listed file the read's.
        std::optional<SDiskFileInfo> m_oDisk;
        // The file as Open opened it for TagLib, until the first read uses it up.
        STagSource m_source;
        CTagValues m_values;
        CTagValues m_changes;
        // Why the last SaveInfo failed.
        std::u16string m_strSaveError;
        // A picture for SaveInfo: its bytes, empty to remove the embedded ones.
        bool m_bPictureChanged = false;
        std::string m_strPicture;
        // The embedded picture, taken in the reading of the values when TagLib read them.
        bool m_bPictureRead = false;
        SEmbeddedPicture m_embedded;
    };

    SEntry* FindEntry(int nEntry);
    // The file changed: its values, facts and picture are read again.
    static void ForgetReading(SEntry& entry);
    // Reads the entry's values once; a write makes them read again.
    void ReadEntry(SEntry& entry);
    // Entries of the sheet's audio tracks (unexpanded, the sheet itself); false, with why, when it
    // has none.
    bool OpenCueSheet(const CWString& strFile);
    // The sheet's values of a track over its image's, and the track's share of the image's length.
    static void AddCueValues(SEntry& entry);
    // Adds what TagLib reads of the entry's file to its values; returns its "Media Type".
    static std::u16string ReadMediaValues(SEntry& entry, STagSource& source);
    // The entry's embedded picture (empty data for none); null for an entry that has none by
    // its kind (a playlist's facts, an image).
    const SEmbeddedPicture* FindEmbeddedPicture(int nEntry);

    std::vector<SEntry> m_aEntries;
    bool m_bExpandPlaylists = false;
    bool m_bAcceptDataFiles = true;
    bool m_bOpenedPlaylist = false;
    CWString m_strOpenFailure;
};
