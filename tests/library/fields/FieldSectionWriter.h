#pragma once
// Writes FIELDS sections by hand, item by item as each section version carries them, so that
// the table's loader meets files it did not write itself (old versions, damaged counts).

#include <optional>
#include <vector>

#include "core/WString.h"
#include "library/storage/ContainerFile.h"

struct SFieldEntry {
    CWString strName;
    CWString strExpression;
    int nDataType = 0;
    std::vector<CWString> aKeywords;
    CWString strDisplayName;
    CWString strEmptyText;
    int bSavedInTag = 0;
    int nEditType = 0;
    int bStock = 0;
    CWString strDefaultValue;
    CWString strUnitSingular;
    CWString strUnitPrefix;
    CWString strRetired;
    CWString strAcceptableValues;
    int bDefaultSearch = 0;
    int bCalculated = 0;    // 1002 on
    int bAlbumInfo = 0;     // 1004 on
    int nFlags = 31;        // 1007 on
    CWString strUnitPlural; // 1008 on
    CWString strUnitName;   // 1008 on
    int bShowUnits = 0;     // 1008 on
    CWString strPlural;     // 1013 on
    // A keyword count to write instead of the real one (a damaged entry).
    std::optional<int> nKeywordCountOverride;
};

struct SFieldSection {
    CWString strTag = u"FIELDS";
    int nVersion = 1013;
    std::vector<SFieldEntry> aEntries;
    std::optional<int> nCountOverride;
};

inline void WriteFieldEntry(CMediaFileIOSave& stream, const SFieldEntry& e, int nVersion)
{
    stream.WriteString(e.strName);
    stream.WriteString(e.strExpression);
    stream.WriteInt(e.nDataType);
    stream.WriteInt(e.nKeywordCountOverride.value_or(static_cast<int>(e.aKeywords.size())));
    for (const auto& str : e.aKeywords)
        stream.WriteString(str);
    stream.WriteString(e.strDisplayName);
    stream.WriteString(e.strEmptyText);
    stream.WriteInt(e.bSavedInTag);
    stream.WriteInt(e.nEditType);
    stream.WriteInt(e.bStock);
    stream.WriteString(e.strDefaultValue);
    stream.WriteString(e.strUnitSingular);
    stream.WriteString(e.strUnitPrefix);
    stream.WriteString(e.strRetired);
    stream.WriteString(e.strAcceptableValues);
    stream.WriteInt(e.bDefaultSearch);
    if (nVersion >= 1002)
        stream.WriteInt(e.bCalculated);
    if (nVersion >= 1004)
        stream.WriteInt(e.bAlbumInfo);
    if (nVersion >= 1007)
        stream.WriteInt(e.nFlags);
    if (nVersion >= 1008) {
        stream.WriteString(e.strUnitPlural);
        stream.WriteString(e.strUnitName);
        stream.WriteInt(e.bShowUnits);
    }
    if (nVersion >= 1013)
        stream.WriteString(e.strPlural);
}

// A container file holding only the section.
inline bool WriteFieldSectionFile(const CWString& strPath, const SFieldSection& section)
{
    CMediaFileIOSave stream;
    stream.Load(strPath);
    stream.WriteString(section.strTag);
    stream.WriteInt(section.nVersion);
    stream.WriteInt(section.nCountOverride.value_or(static_cast<int>(section.aEntries.size())));
    for (const auto& entry : section.aEntries)
        WriteFieldEntry(stream, entry, section.nVersion);
    return stream.Commit();
}
