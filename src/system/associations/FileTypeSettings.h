#pragma once
// Per-file-type settings: one CFileTypeSettings per entry of the file-association table, with
// the values "Name", "Extensions" (";"), "Associate" (0/1, from the desktop's defaults),
// "Playback Type" (0 automatic, 1/2 audio engine, 3 video engine, 7 shell open, 8 external
// program), "External Program Executable" and "External Program Arguments". The last three are
// kept in the settings store under "File Types\<first extension>".
// Rulings:
// - GetFileTypeSettingsArray() takes no argument and returns the process-wide array; the
//   per-file operation is CFileTypeSettingsArray::GetSettingsForFile(packed name).
// - Allowed methods: 0, 7 and 8 for every type; 1 and 2 for audio types; 3 for video types.
// - GetGroupName(flags): the group caption ("Audio", "Image", "Video", "Data", "Playlists",
//   "Other"), translated when bit 1 is set.
// - Apply registers or removes the MIME types of every type whose "Associate" differs from
//   the desktop's current defaults, in one batch.
// Thread: the UI thread.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/WString.h"

// The name of a playback method id 0..8, translated; empty for other ids.
CWString GetPlaybackMethodName(int nMethod);

class CFileTypeSettings {
public:
    CFileTypeSettings(CWString strKey, int nMediaType);

    CWString GetString(const CWString& strName) const;
    int GetInt(const CWString& strName, int nDefault = 0) const;
    void SetString(const CWString& strName, const CWString& strValue);
    void SetInt(const CWString& strName, int nValue);

    CWString GetGroupName(int nFlags = 1) const;
    CWString GetPlaybackMethodText() const;
    bool IsPlaybackMethodAllowed(int nMethod) const;

    // "File Types\<extension>"
    const CWString& GetKey() const { return m_strKey; }
    int GetMediaType() const { return m_nMediaType; }
    void CopyValuesFrom(const CFileTypeSettings& other) { m_mapValues = other.m_mapValues; }
    void LoadStored();
    bool SaveStored() const;

private:
    CWString m_strKey;
    int m_nMediaType = 0;
    std::map<std::u16string, CWString> m_mapValues;
};

class CFileTypeSettingsArray {
public:
    // Reads the table, the stored values and the current associations.
    void Load();
    // Appends a type of the caller's making (an array of chosen types, as tests build).
    void AddType(std::unique_ptr<CFileTypeSettings> spType) { m_aTypes.push_back(std::move(spType)); }

    int GetCount() const { return static_cast<int>(m_aTypes.size()); }
    // Owned by the array; null outside 0..count-1.
    CFileTypeSettings* GetAt(int nIndex) const;
    // Takes a type's values back (a type of this array, or a copy of one).
    void SetType(const CFileTypeSettings* pType);
    // Writes the stored values of every type; false when the store refused one.
    bool Save() const;
    // Makes the "Associate" values the desktop's; false when a file could not be written.
    bool Apply() const;
    // A new settings object for the file's type, owned by the caller; null for a name with
    // no type.
    std::unique_ptr<CFileTypeSettings> GetSettingsForFile(const CWString& strPackedName) const;

private:
    std::vector<std::unique_ptr<CFileTypeSettings>> m_aTypes;
};

// The process-wide array, loaded on first use.
CFileTypeSettingsArray* GetFileTypeSettingsArray();
