#pragma once
// CMediaFile: the record of one file a library knows. A record holds its key, its row in the
// column stores, its saved and state flags and run-time properties, never field values:
// GetFieldValue and SetFieldValue dispatch by field (calculated, album information, stored).
// CLibraryMediaFile is the record of a real file (source kind 0), allocated from the file
// map's pool and saved in the MEDIAFILES section; CAggregateMediaFile (kind 2) stands for a
// group of files and answers values over its file list; it is never saved.
// The lock-taking accessors (GetString, SetString, GetInt ...) take the database lock and
// call the slots; code that already holds the lock may call the slots directly.
// Thread: any, through the accessors.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "core/NumberText.h"
#include "core/PropertyObject.h"
#include "core/WString.h"
#include "core/WStringArray.h"
#include "library/Forward.h"
#include "library/root/FieldRef.h"
#include "system/Forward.h"

struct SDiskFileInfo;

// Saved flags: the sources a record belongs to (persisted).
inline constexpr uint32_t kSavedInLibrary = 0x1;
inline constexpr uint32_t kSavedPlayingNow = 0x2;
inline constexpr uint32_t kSavedCD = 0x4;
inline constexpr uint32_t kSavedExplorer = 0x8;
inline constexpr uint32_t kSavedTemporary = 0x10;
inline constexpr uint32_t kSavedBurnOrUpload = 0x20;
inline constexpr uint32_t kSavedDevice = 0x40;
inline constexpr uint32_t kSavedListOwn = 0x80;
inline constexpr uint32_t kSavedRemoved = 0x100;
inline constexpr uint32_t kSavedFeedItem = 0x400;
inline constexpr uint32_t kSavedPodcast = 0x800;
inline constexpr uint32_t kSavedPlaylistFile = 0x1000;
inline constexpr uint32_t kSavedRecommendation = 0x2000;
inline constexpr uint32_t kSavedStackHidden = 0x4000;
inline constexpr uint32_t kSavedStoreTrack = 0x8000;
inline constexpr uint32_t kSavedTVLibrary = 0x10000;
// A load keeps these bits; a save strips the temporary bits from records no zone lists. A
// feed's episode (kSavedFeedItem) lasts: one not yet downloaded has no other bit.
inline constexpr uint32_t kSavedLoadMask = 0xFFFF7D07;
inline constexpr uint32_t kSavedTemporaryBits = 0x82FA;
inline constexpr uint32_t kSavedLastingMask = 0xFFFF7D05;
// The sources whose records make up albums.
inline constexpr uint32_t kAlbumSources = kSavedInLibrary | kSavedCD;

// State flags: run-time only, never saved.
inline constexpr uint32_t kStateMissingChecked = 0x1;
inline constexpr uint32_t kStateMissing = 0x2;
inline constexpr uint32_t kStateQueuedForTags = 0x4;
inline constexpr uint32_t kStateMakingThumbnail = 0x8;
inline constexpr uint32_t kStateQueuedForDownload = 0x10;
inline constexpr uint32_t kStateFromPool = 0x20;
// Its file name is built from a value a damaged store lost, or was lost itself: the name reads
// "<damaged Album>" for the lost part, and no library check takes the record for missing.
inline constexpr uint32_t kStateDamagedName = 0x40;

// Source kinds.
inline constexpr int kSourceLibrary = 0;
inline constexpr int kSourceAggregate = 2;

// Modes of GetFieldValue: 0 the stored text, 1 the display text (FormatValue options).
inline constexpr int kValueStored = 0;
inline constexpr int kValueDisplay = 1;

// Change bits of the pending tag-write marker.
inline constexpr int kTagChangePicture = 0x1;
inline constexpr int kTagChangeOther = 0x2;
inline constexpr int kTagChangeAll = 0x4;

struct SPendingTagWrite {
    CWString m_strOldFilename; // the name before a rename, else empty
    int m_nChanges = 0;
    // The fields whose values changed, each once. A change of other fields that names none
    // writes every field that has a value.
    std::vector<CWString> m_aFields;
    // Beside each field, its value before the first change: what its file still holds.
    std::vector<CWString> m_aOldValues;
    // Read back from the list a killed run left: the file may have changed since, so a field
    // is written only where the file still holds its old value.
    bool m_bResumed = false;
};

class CMediaFile : public CPropertyObject {
public:
    CMediaFile(int nKey, HVDB* pDatabase, int nSourceKind, uint32_t nSavedFlags);
    // A record whose row the caller took from the file map (a load, which holds the lock).
    CMediaFile(int nKey, HVDB* pDatabase, int nSourceKind, uint32_t nSavedFlags, int nRowIndex);
    ~CMediaFile() override;
    CMediaFile(const CMediaFile&) = delete;
    CMediaFile& operator=(const CMediaFile&) = delete;

    int GetKey() const { return m_nKey; }
    HVDB* GetDatabase() const { return m_pDatabase; }
    int GetSourceKind() const { return m_nSourceKind; }
    int GetRowIndex() const { return m_nRowIndex; }
    uint32_t GetSavedFlags() const { return m_nSavedFlags; }
    // The flags are read while painting without the library's lock while workers set them.
    uint32_t GetStateFlags() const { return m_nStateFlags.load(std::memory_order_relaxed); }
    void AddStateFlags(uint32_t nFlags) { m_nStateFlags.fetch_or(nFlags, std::memory_order_relaxed); }
    void ClearStateFlags(uint32_t nFlags) { m_nStateFlags.fetch_and(~nFlags, std::memory_order_relaxed); }

    // ---- Slots
    // Text (pText) or number (pNumber) of the field; a null field gives empty or 0.
    virtual void GetFieldValue(CLibraryField* pField, CWString* pText, double* pNumber, int nMode) = 0;
    virtual bool SetFieldValue(CLibraryField* pField, const CWString& strValue, bool bNotify) = 0;
    // The record's "Filename" as a file-name object.
    virtual void GetFileNameObject(CFileName& out, int nResolveMode);
    virtual bool SaveRecord(CMediaFileIOSave& stream);
    // pPrepared (may be null): what PrepareFile found on the disk for a new record's file.
    virtual bool RefreshFileInfo(const SPreparedFile* pPrepared = nullptr);
    virtual bool UpdateFromFile(bool bForce, bool bOnlyEmpty, bool bFillDefaults);
    virtual bool CopyFieldsFrom(CMediaFile* pSource, bool bSkipFileProperties, bool bNotify, bool bSkipStoreFields);
    virtual bool UpdateFromFileInfo(CAnalyzerInfo* pInfo, bool bOnlyEmpty, bool bStorePicturesAsFiles,
                                    bool bFillDefaults);
    virtual bool IsMissing(bool bForce, bool bCachedOnly, bool* pbChecked = nullptr);
    virtual bool GetFiles(CMediaInfoArray& out);
    virtual CMediaInfoArray* GetFileList();
    virtual bool SetFiles(CMediaInfoArray* pFiles, bool bAdopt);
    virtual bool AttachFileList(CMediaInfoArray* pFiles);
    virtual int GetAggregateValue() const;
    virtual void SetAggregateValue(int nValue);

    // ---- Saved flags
    // 0 becomes kSavedTemporary; an unchanged value returns false. A newly set
    // kSavedInLibrary stamps "Date Imported" unless bNoImportDate, and a library record then
    // goes to the recently-imported list. A change of the bits a load keeps marks the media
    // database changed and needing the full save; with bNotify, when whether the flags share
    // a bit with kAlbumSources changes, the album analysis becomes pending too.
    bool SetSavedFlags(uint32_t nFlags, bool bNotify, bool bNoImportDate = false);
    // Sets the flags as they are, without any mark (loads, stack visibility switches).
    void SetSavedFlagsRaw(uint32_t nFlags) { m_nSavedFlags = nFlags; }

    // ---- Lock-taking accessors (a field the library lacks reads empty or 0)
    // A field name converts to a CFieldRef, so these take names too. There is no overload by
    // CWString name: CPropertyObject's virtual GetString/SetString (run-time properties) have
    // that signature, and the record's properties must stay apart from its field values.
    CWString GetString(const CFieldRef& field, int nMode = kValueStored);
    double GetNumber(const CFieldRef& field);
    // Stored texts may hold any number: out-of-range values clamp.
    int GetInt(const CFieldRef& field) { return TruncateToInt(GetNumber(field)); }
    int64_t GetInt64(const CFieldRef& field) { return TruncateToInt64(GetNumber(field)); }
    bool IsFieldEmpty(const CFieldRef& field);
    // Case-sensitive with bExact, else ignoring case.
    bool FieldEquals(const CFieldRef& field, const CWString& strValue, bool bExact);
    // False when the library has no such field or the value was refused.
    bool SetString(const CFieldRef& field, const CWString& strValue, bool bNotify);
    bool SetInt64(const CFieldRef& field, int64_t nValue, bool bNotify);
    bool SetNumber(const CFieldRef& field, double dValue, int nDecimals, bool bNotify);
    bool ClearField(const CFieldRef& field, bool bNotify) { return SetString(field, CWString(), bNotify); }
    // The GET in a mode into a given text (low byte: 0 stored, 1 display, 2 sort).
    void GetStringInto(const CFieldRef& field, int nMode, CWString& strOut);
    // A timestamp field as seconds since 1970, a date field as its date number.
    double GetDateTime(const CFieldRef& field);
    // 0 clears the field; a timestamp field takes Unix seconds of the date, a date field the
    // date number.
    bool SetDateTime(const CFieldRef& field, double dDate, bool bNotify);
    // A user's edit: "=" starts an expression evaluated for this record ("'=" and "''=" lose
    // their first character), a value holder of checked and greyed list items merges with the
    // current list, numbers and dates are read by the field's type.
    bool SetFromEditValue(const CFieldRef& field, const CWString& strValue, bool bNotify);
    // The stored "Album Artist", else "(Multiple Artists)" for a mix album, else "Artist".
    CWString GetAlbumArtist();
    // "Multiple artists (complete)" ... "Single artist (incomplete)", translated.
    CWString GetAlbumType();
    // "Width" x "Height" for images, else the display text of "Duration".
    CWString GetSizeText();
    // List values split at ";" and joined with ";".
    CWStringArray GetList(const CFieldRef& field);
    bool SetList(const CFieldRef& field, const CWStringArray& aValues, bool bNotify);

    // The stored text of a field that may belong to another library: read through this
    // record's own library by the field's name then (an empty text when it has no such field).
    CWString GetValueOfField(CLibraryField* pField);

    // ---- Thumbnail state ("Thumbnail Info", "Thumbnail Info (Local)" and the three
    // "Thumbnail Offset ..." fields; written without notification)
    // The offset held in the named offset field, only while the thumbnails are current (the
    // generation they were made for is the record's and the build state is 1); else 0.
    int64_t GetThumbnailOffset(const CFieldRef& offsetField);
    // Stores the three offsets; with a source the state becomes 1 when all three are non-zero,
    // else 3; without a source 2. The generation is copied and the attempts count on (to 255).
    void SetThumbnailOffsets(bool bSourcePresent, int64_t nSmall, int64_t nMedium, int64_t nLarge);
    // The generations differ, the state is 0, or it is 3 with fewer than 3 attempts.
    bool NeedsThumbnails();
    // State and attempts 0 and the offsets cleared; bNewGeneration also moves the record's
    // generation on (modulo 256), so thumbnails made before count as stale.
    void ResetThumbnails(bool bNewGeneration);
    // ResetThumbnails(true) of a record whose thumbnail fields are all empty, as a new one's
    // are: only the generation moves on.
    void ResetNewRecordThumbnails();
    // Whether the field is one of the thumbnail state's.
    bool IsThumbnailField(const CLibraryField* pField) const;
    // The title that pictures stored for this file are named by ("Artist - Album" ...).
    CWString GetImageTitle();
    // The text that groups the files sharing one cover: for audio the album artist (a mix
    // album's "(Multiple Artists)" kept), " - " and the album; else the image title.
    CWString GetCoverArtKey();
    // The same of a record of these values (artist and album are read for audio only, the
    // name and the stored file name for the rest).
    static CWString MakeImageTitle(const CWString& strMediaType, const CWString& strArtist, const CWString& strAlbum,
                                   const CWString& strName, const CWString& strStoredPath);

    // ---- Writing tags (MediaFileTags.cpp), on the caller's thread
    // Writes the record's tags into its file now (through the tools module's tag writer with
    // bTagWriter, else only a pending move) and applies the result; the option is the
    // report-errors flag. A failure appends "Filename" to pErrors (may be null). 1 on success.
    int WriteTagsWith(bool bTagWriter, CWStringArray* pErrors, int nOption);
    int WriteTags(CWStringArray* pErrors, int nOption) { return WriteTagsWith(true, pErrors, nOption); }
    // Writes the record's tag values and picture (SaveImageToExternalFile's mode) into the
    // tags of another file (a converted copy); a target record then takes that file's file
    // properties. Under the database lock. 1 when the file's tags were written.
    int WriteTagsToFile(const CWString& strPath, int nPictureMode, CMediaFile* pTarget);
    // The text a tag takes for the field's stored value: a date as "2001-05-06" (with the time
    // of day when it has one), any other value as it is stored.
    static CWString TagValueText(const CLibraryField& field, const CWString& strStored);

    // ---- Change handling
    // What a change of one field sets off; the same for every record, so a run of changes
    // to one field works it out once.
    struct SFieldChangeKind {
        bool m_bFilename = false;
        bool m_bImageFile = false;
        bool m_bSavedInTag = false;
        bool m_bAlbumField = false;
    };
    static SFieldChangeKind GetFieldChangeKind(const CLibraryField* pField);
    // Marks a tag write (when the field goes into tags, or is "Filename" or "Image File"),
    // album analysis for album fields, and the media database changed. For an edit that no
    // change group took: the tag write starts soon (CMediaFileMap::FlushPendingTagWritesSoon).
    void OnFieldChanged(CLibraryField* pField, const CWString& strOldValue);
    // The same with the field's kind already worked out, for a group's kept changes.
    void OnFieldChanged(const CLibraryField* pField, const SFieldChangeKind& kind, const CWString& strOldValue);
    // strField names the changed field, when one is known, with its value before the change.
    void MarkPendingTagWrite(const CWString& strOldFilename, int nChanges, const CWString& strField = CWString(),
                             const CWString& strOldValue = CWString());
    SPendingTagWrite* GetPendingTagWrite() const { return m_spPendingTagWrite.get(); }
    void ClearPendingTagWrite() { m_spPendingTagWrite.reset(); }
    // An edit of this record has not reached its file yet (marked, or with the tag saver): the
    // file's tags are older than the library's values.
    bool IsTagWriteWaiting() const { return m_spPendingTagWrite || (GetStateFlags() & kStateQueuedForTags); }

protected:
    CLibraryField* ResolveField(const CFieldRef& field);
    CWString MergeCheckedListEdit(CLibraryField* pField, const CWString& strHolder);
    static CWString ReadEditByType(const CLibraryField* pField, const CWString& strEdit);
    CLibraryField* FindFieldByName(const CWString& strFieldName);

    int m_nKey;
    HVDB* m_pDatabase;
    int m_nSourceKind;
    int m_nRowIndex;
    uint32_t m_nSavedFlags;
    std::atomic<uint32_t> m_nStateFlags{0};
    std::unique_ptr<SPendingTagWrite> m_spPendingTagWrite;

private:
    friend class CMediaFileMap;
    CMediaFile* m_pChainNext = nullptr; // the file map's hash chain
    bool m_bInTable = false;
};

class CLibraryMediaFile final : public CMediaFile {
public:
    // A new record: stamps "Date Imported" without notification.
    CLibraryMediaFile(int nKey, HVDB* pDatabase, uint32_t nSavedFlags);
    // A new record that SetNewRecordValues stamps, a batch at a time.
    struct SStampLater {};
    CLibraryMediaFile(int nKey, HVDB* pDatabase, uint32_t nSavedFlags, SStampLater);
    // A record read from the MEDIAFILES section of the given version, in the row given.
    CLibraryMediaFile(CMediaFileIOLoad& stream, HVDB* pDatabase, int nSectionVersion, int nRowIndex);

    void GetFieldValue(CLibraryField* pField, CWString* pText, double* pNumber, int nMode) override;
    bool SetFieldValue(CLibraryField* pField, const CWString& strValue, bool bNotify) override;
    bool SaveRecord(CMediaFileIOSave& stream) override;
    bool RefreshFileInfo(const SPreparedFile* pPrepared = nullptr) override;
    bool UpdateFromFile(bool bForce, bool bOnlyEmpty, bool bFillDefaults) override;
    bool CopyFieldsFrom(CMediaFile* pSource, bool bSkipFileProperties, bool bNotify, bool bSkipStoreFields) override;
    bool UpdateFromFileInfo(CAnalyzerInfo* pInfo, bool bOnlyEmpty, bool bStorePicturesAsFiles,
                            bool bFillDefaults) override;
    bool IsMissing(bool bForce, bool bCachedOnly, bool* pbChecked = nullptr) override;

    // The values of records CreateFile has just made: record r gives field apFields[i] the
    // value aRecordValues[r][i] (none past the row's end). Stored as SetFieldValue without notification
    // stores them, less the work a fresh record cannot need (no old value, no stack, no
    // file-name blob yet). The stores count the values as live data, so an import never makes
    // them rewrite themselves. Calculated, image and already set fields take SetFieldValue's
    // path. What a field needs is looked up once per batch. With bStamp the records were made
    // unstamped (SStampLater) and get "Date Imported" first, as the constructor gives it.
    // pabAsGiven (may be null) is told, record by record, whether each value went in as given.
    // Under the database lock.
    // A new record of the file with its information's values, made in one call through the
    // batch path, then updated as UpdateFromFileInfo (defaults filled) updates a record that
    // had only its file name. Null, and nothing made, when the information has a value for a
    // calculated field: the caller takes the ordinary path then. Under the database lock.
    // pPrepared (may be null): what PrepareFile found for the file.
    static CLibraryMediaFile* CreateFromFileInfo(HVDB* pDatabase, uint32_t nSavedFlags, const CWString& strFileName,
                                                 CAnalyzerInfo& info, bool bStorePicturesAsFiles,
                                                 const SPreparedFile* pPrepared);
    static void SetNewRecordValues(std::span<CLibraryMediaFile* const> apRecords,
                                   std::span<CLibraryField* const> apFields,
                                   std::span<const std::span<const CWString>> aRecordValues, bool bStamp = false,
                                   std::vector<bool>* pabAsGiven = nullptr);
    // The values CreateFromFileInfo gives a new record of strFileName, converted on any thread
    // by a copy of the library's fields, with what the adding takes from the information after
    // them; false when the information has a value for a calculated field or does not list its
    // names.
    static bool ConvertInfoValues(const SInfoFields& fields, CAnalyzerInfo& info, const CWString& strFileName,
                                  SPreparedValues& values);
    // The stored form of a (trimmed, non-empty) information value for the field's type.
    static CWString InfoValueText(const CLibraryField* pField, const CWString& strText);
    static CWString InfoValueText(int nDataType, const CWString& strText);
    // What a record that holds the values under the file name takes of the file on the disk
    // after them (pDiskInfo null when no file is there). Any thread.
    static void PrepareLateValues(const CFileName& name, const SDiskFileInfo* pDiskInfo, SPreparedValues& values);
    // CreateFromFileInfo for many files at once, from the values converted ahead (each
    // prepared file's m_oValues, made against the fields as they are now): one new record per
    // file, appended to aCreated in order, its file's size and time taken too (RefreshFileInfo).
    // Under the database lock.
    static void CreateFromPreparedFiles(HVDB* pDatabase, uint32_t nSavedFlags,
                                        std::span<const SPreparedFile* const> apPrepared,
                                        std::span<CAnalyzerInfo* const> apInfos, bool bStorePicturesAsFiles,
                                        CDynArray<CMediaFile*>& aCreated);

    // What RefreshFileInfo sets: the file's time, and its size where the record takes it.
    struct SDiskValues {
        int64_t m_nModified = 0;
        std::optional<int64_t> m_onSize;
    };
    // The values of the named file's record, bPlaybackRange when it has one.
    static SDiskValues DiskValuesOfFile(const CFileName& name, bool bPlaybackRange, const SDiskFileInfo& info);

private:
    void ReadMemberships(CMediaFileIOLoad& stream);
    void ReadLegacyValues(CMediaFileIOLoad& stream, int nSectionVersion);
    // The value as the field accepts it: empty-value texts, acceptable values, numbers.
    void GetCalculatedValue(CLibraryField* pField, CWString* pText, double* pNumber, int nMode);
    CWString CheckValue(const CLibraryField* pField, const CWString& strValue) const;
    // CheckValue with the field's empty-value text already translated (strTranslatedEmpty):
    // strValue itself when the field takes it as it is, else strChanged made the accepted
    // value; strValue is never copied.
    // pStrings: the string service that tests numbers (null: none, every text passes).
    static const CWString& CheckValueWith(const CLibraryField* pField, const CWString& strTranslatedEmpty,
                                          const CWString& strValue, CWString& strChanged, CStringHelper* pStrings);
    static void StampNewRecords(std::span<CLibraryMediaFile* const> apRecords, std::span<CLibraryField* const> apFields,
                                CStringHelper* pStrings);
    // The file name with its title numbered on until no other record has it.
    CWString MakeFilenameUnique(const CWString& strFilename, bool bNotify);
    // The fields TakeInfoValues visits, in the order it sets them.
    static std::vector<CLibraryField*> ListInfoFields(CFieldArray& fields, CAnalyzerInfo& info);
    void TakeInfoValues(CAnalyzerInfo& info, bool bOnlyEmpty);
    // UpdateFromFileInfo after the information values.
    void TakeRestOfFileInfo(CAnalyzerInfo* pInfo, bool bStorePicturesAsFiles, bool bFillDefaults,
                            const SPreparedFile* pPrepared);
    // TakeRestOfFileInfo of a record made of the prepared values but for its defaults; true
    // when it holds them as given (bHoldsPreparedValues) under the file name they were made for.
    bool TakeRestOfPreparedInfo(CAnalyzerInfo& info, bool bStorePicturesAsFiles, const SPreparedFile& prepared,
                                bool bHoldsPreparedValues);
    // The file name by a disc's volume number (strStored: the name the record holds), then the
    // picture; false when the name changed.
    bool TakeVolumeNameAndPicture(const CWString& strStored, CAnalyzerInfo& info, bool bStorePicturesAsFiles,
                                  const SPreparedFile* pPrepared, bool bHoldsPreparedValues);
    // The tagging fields' values of the information; none when it has none of them.
    static std::vector<CWString> TaggingValuesOf(CAnalyzerInfo& info);
    static std::array<CWString, 3> CustomValuesOf(CAnalyzerInfo& info);
    void TakeTaggingFields(std::span<const CWString> aValues);
    void TakeCustomFields(std::span<const CWString> aValues);
    // None when the file is not there.
    std::optional<SDiskValues> DiskValuesOf(const SPreparedFile* pPrepared);
    // The late values (ELateValue) of new records, one row of texts each (an empty text is not
    // set), through the batch path of their values.
    static void SetLateValues(std::span<CLibraryMediaFile* const> apRecords,
                              std::span<const std::span<const CWString>> aLateValues);
    // The picture PrepareFile found (pPrepared may be null) where the record agrees.
    void TakePicture(CAnalyzerInfo& info, bool bStorePicturesAsFiles, const SPreparedFile* pPrepared,
                     bool bHoldsPreparedValues);
    void FillDefaults();
};

class CAggregateMediaFile final : public CMediaFile {
public:
    CAggregateMediaFile(int nKey, HVDB* pDatabase, uint32_t nSavedFlags);
    ~CAggregateMediaFile() override;

    const CWString& GetName() const { return m_strName; }

    void GetFieldValue(CLibraryField* pField, CWString* pText, double* pNumber, int nMode) override;
    bool SetFieldValue(CLibraryField* pField, const CWString& strValue, bool bNotify) override;
    void GetFileNameObject(CFileName& out, int nResolveMode) override;
    bool GetFiles(CMediaInfoArray& out) override;
    CMediaInfoArray* GetFileList() override { return m_spFiles.get(); }
    bool SetFiles(CMediaInfoArray* pFiles, bool bAdopt) override;
    bool AttachFileList(CMediaInfoArray* pFiles) override;
    int GetAggregateValue() const override { return m_nValue; }
    void SetAggregateValue(int nValue) override { m_nValue = nValue; }

private:
    CWString m_strName;
    std::unique_ptr<CMediaInfoArray> m_spFiles;
    int m_nValue = 0;
};

// Whether the file on disk changed since the record last read it: its last-write time
// against "Date Modified" (a later time off by whole hours under eight with the same size
// counts as unchanged) and its size against "File Size".
bool HasFileChanged(CMediaFile* pRecord, int64_t nLastWriteTime, int64_t nSize);
