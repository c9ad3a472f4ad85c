#pragma once
// CThumbnailsDatabase: a library's thumbnail store. It keeps the three blob files (small
// 64 x 64, medium 160 x 160, large 400 x 400) in
//   base path + the library's GUID + "/Normal (v3)/"
// turns a source picture into the three stored JPEG thumbnails, packs them into one buffer
// ("TBH1") for the library server and back, keeps each file's thumbnail state and cleans up
// when the library is saved with clean-up.
// Settings ("Properties"): "Thumbnails - Version", "Thumbnails - Clean Mode" (0 leave,
// 1 erase orphans, 2 erase all; default 1), "Thumbnails - Base Path" (default
// "[Application Data Path]Thumbnails"; the tokens "[Application Data]", "[Product Name]" and
// "[Application Data Path]" are replaced ignoring case).
// Thread: any. The kind map and the builder are guarded by the library's database lock;
// blob work by each blob file's own lock.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/WString.h"
#include "library/Forward.h"
#include "system/Forward.h"

class CThumbnailBuilder;

enum EThumbnailKind : int {
    eThumbnailSmall = 0,
    eThumbnailMedium = 1,
    eThumbnailLarge = 2,
    eThumbnailKindCount = 3,
};

struct SThumbnailKind {
    int m_nBox;                       // width and height of the box, in pixels
    const char16_t* m_pszFileName;    // "Thumbnails (small).zrd" ...
    const char16_t* m_pszOffsetField; // "Thumbnail Offset Small" ...
};

// The kind's sizes and names; nKind is 0 to 2.
const SThumbnailKind& GetThumbnailKind(int nKind);

class CThumbnailsDatabase {
public:
    // Reads the settings (and writes version 3 and the base path once).
    explicit CThumbnailsDatabase(HVDB* pDatabase);
    ~CThumbnailsDatabase();
    CThumbnailsDatabase(const CThumbnailsDatabase&) = delete;
    CThumbnailsDatabase& operator=(const CThumbnailsDatabase&) = delete;

    // The kind's blob file; made (with the legacy clean-up) when missing and bCreate.
    CThumbnailBlobFile* GetThumbnails(int nKind, bool bCreate);
    // Small up to 80 x 80, medium up to 180 x 180, else large; 0 x 0 is large.
    static int GetSizeKind(int nWidth, int nHeight);

    // Loads the picture with a 400 x 400 hint and stores large, medium and small; records the
    // result in the file's thumbnail state. True when all three were stored.
    bool AddThumbnail(const CWString& strSourcePath, CMediaFile* pFile);
    // A "TBH1" package (checked before use); true when all three were stored.
    bool AddThumbnailsFromPackage(const void* pData, size_t nLength, CMediaFile* pFile);
    // The file's three records as one package; false when one of them is missing.
    bool PackThumbnails(CMediaFile* pFile, std::vector<uint8_t>& aOut);

    // Files with one or two of their three offsets lose them (state 0).
    void ResetPartialThumbnails();
    // Compacts each existing blob file that asked for it.
    void EraseOrphans();
    // Resets every file's thumbnails and erases the blob files; bAsk asks the user first.
    // False when the user said no.
    bool EraseAll(bool bAsk);
    // Saving with clean-up: ResetPartialThumbnails, then by the clean mode.
    void CleanUp();

    int GetCleanMode() const { return m_nCleanMode; }
    void SetCleanMode(int nMode);
    // Empties the preload cache of each of the three blob files (making them when missing).
    void ClearMemoryCaches();
    // The worker scheduler, made on first use.
    CThumbnailBuilder* GetBuilder();
    // The library's "Normal (v3)/" folder (ends with '/').
    CWString GetThumbnailFolder();
    // The folder of a library of that GUID under the base path (ends with '/').
    CWString GetLibraryFolder(const CWString& strGuid) const;
    // The expanded base path (ends with '/').
    const CWString& GetBasePath() const { return m_strBasePath; }
    HVDB* GetDatabase() const { return m_pDatabase; }

private:
    struct CImpl;

    // One size of a picture: fitted into the kind's box, sharpened after a reduction, stored
    // as JPEG through aBuffer (reused for all three). The record's offset, or 0.
    int64_t AddThumbnailSize(const CVXImage& source, int nKind, bool bReuse, std::vector<uint8_t>& aBuffer);

    HVDB* m_pDatabase;
    int m_nCleanMode = 1;
    CWString m_strBasePath;
    std::unique_ptr<CImpl> m_spImpl;
};
