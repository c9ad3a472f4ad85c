#pragma once
// CCurPlaylistDB: the current playlist of one player zone: the list the zone plays from, its
// shuffle and continuous (repeat) modes, and the file "curplaylist.zrd" ("curplaylist (N).zrd"
// for zone N above 0) in the library folder that keeps the list between runs. The modes live
// in the settings ("Properties", one value per zone), the list in the file.
// Runtime record properties an entry may carry (never saved): kActualFilenameList, the
// "|"-separated actual files the entry stands for; kActualFilenameIndex, the one in use;
// kActualFilenameRollMode, non-zero when stepping past either end wraps around.
// Thread: no lock of its own; the library root, the player zones and the automation interface
// call it. Load, Save and the record reads take the database lock.

#include <cstdint>
#include <vector>

#include "core/Random.h"
#include "core/WString.h"
#include "library/filelists/MediaInfoArray.h"
#include "library/Forward.h"

inline constexpr char16_t kActualFilenameList[] = u"Actual Filename List (!$#@)";
inline constexpr char16_t kActualFilenameIndex[] = u"Actual Filename Index (!$#@)";
inline constexpr char16_t kActualFilenameRollMode[] = u"Actual Filename Roll Mode (!$#@)";

// Continuous modes.
inline constexpr int kContinuousOff = 0;
inline constexpr int kContinuousList = 1;
inline constexpr int kContinuousEntry = 2;

class CCurPlaylistDB {
public:
    // The modes come from the settings of the zone, else from the product definition.
    CCurPlaylistDB(HVDB* pDatabase, int nZone);
    virtual ~CCurPlaylistDB();
    CCurPlaylistDB(const CCurPlaylistDB&) = delete;
    CCurPlaylistDB& operator=(const CCurPlaylistDB&) = delete;

    int GetZone() const { return m_nZone; }
    CMediaInfoArray& GetList() { return m_list; }
    const CMediaInfoArray& GetList() const { return m_list; }

    // ---- The file
    CWString GetPath() const;
    // A missing file or one of container version 9 or lower gives an empty list; a damaged
    // one the entries read before the damage, and it is kept aside and noted for the user
    // (HVDB::NoteDamagedFile). Entries whose records are gone or removed are dropped. False
    // when a file was there but could not be read whole.
    bool Load();
    // Writes only when the list or its current entry changed since the last load or save.
    // False when the file could not be written; the next save tries again.
    [[nodiscard]] bool Save();

    // ---- Walking the list
    // The index playback moves to for "+" or "-" (0 for any other text); it may lie outside
    // the list when the continuous mode is off.
    int GetNextIndex(const CWString& strDirection, bool bForce) const;
    bool CanPlayNext();
    bool CanPlayPrevious();
    // The continuous mode, off for a single store stream (or any store stream while repeating
    // the entry) when bCheck is set.
    int GetEffectiveContinuousMode(bool bCheck);
    // Steps the entry's actual file; true when a valid actual file results. With bCommit the
    // new index is stored, or the actual file list dropped when the step was invalid.
    bool RollActualFilename(int nIndex, bool bBackwards, bool bCommit);

    // ---- Modes (stored for the zone at once)
    int GetShuffleMode() const { return m_nShuffleMode; }
    int GetContinuousMode() const { return m_nContinuousMode; }
    void SetShuffleMode(int nMode);
    // Repeating the entry is not kept across runs: mode 2 is stored as 1.
    void SetContinuousMode(int nMode);

    // ---- Changing the list
    // With bKeepPlayed only the entries after the current one move.
    void Shuffle(bool bKeepPlayed);
    void SetFiles(const CMediaInfoArray& files);
    // Copies the entries into the other list and renumbers it.
    void CopyTo(CMediaInfoArray& out) const;
    // Inserts at nPosition, or appends for -1 or a position not below the count. False only
    // for a null record.
    bool AddFile(int nPosition, CMediaFile* pRecord);
    // Adds the file or files the name stands for, from nPosition on (above -1), else appended.
    bool AddFilesByName(const CWString& strName, int nPosition);
    // When no entry is current afterwards, the zone is stopped and entry 0 becomes current.
    bool RemoveAt(int nIndex);
    // Removes every entry of the file; when one went and no entry is current afterwards, the
    // zone is stopped and entry 0 becomes current. False when the list did not hold the file.
    bool RemoveKey(int nKey);
    void EnsureCurrent();

    // ---- Images and audio
    bool HasImagesAndAudio() const;
    // Collects the image entries into out (with bRemove they leave this list); the entry with
    // nCurrentKey (-1: none) becomes out's current one.
    bool ExtractImages(CMediaInfoArray& out, bool bRemove, int nCurrentKey);

    // Marks a record about to be played: playing now, imported when it is a local file and
    // the user imports automatically; no longer temporary or removed.
    void PrepareRecord(CMediaFile* pRecord);

private:
    void PrepareRecord(CMediaFile* pRecord, bool bAutoImport);
    // Stops the zone and makes entry 0 current when none is.
    void SelectFirstWhenNoCurrent();
    // The list equals what was last read or written (the hash decides, the keys confirm).
    bool IsSaved(uint64_t nHash) const;
    void NoteSaved(uint64_t nHash);

    HVDB* m_pDatabase;
    int m_nZone;
    int m_nShuffleMode = 0;
    int m_nContinuousMode = kContinuousList;
    uint64_t m_nSavedHash = 0;
    // The keys and current index last read or written: two lists can share a hash.
    std::vector<int> m_anSavedKeys;
    int m_nSavedCurrent = -1;
    CMediaInfoArray m_list;
    CRandom m_random;
};
