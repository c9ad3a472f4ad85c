#pragma once
// CPDTTable: the device table "PDT.xml", the known models of portable devices: the names a
// model shows up under, its type and plug-in, whether it is left out, and the defaults of its
// device description. The device map loads it once; LoadPDTInfo applies one entry to a device.
//
// Rulings:
// - The file is read once: every look-up, LoadPDTInfo included, works on the entries read then.
// - A file that is missing, does not parse or has no root "PDT" gives an empty table (logged).
// - A "*" in a pattern only lifts the equal-length rule; it matches a literal "*".
// - The hardware-key look-up matches the device's own USB id against the entries' "DeviceID",
//   never the id of whatever other device happens to be connected.
// Thread: the UI thread; the enumeration thread reads the ignored names, which never change after
// loading.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/StringMaps.h"
#include "core/WString.h"
#include "core/WStringArray.h"

class CHHManager;

inline constexpr char16_t kPDTUseDisplayName[] = u"USE DISPLAY NAME";

// One "Device" element: its names and the text of its children, the first of each name.
struct SPDTEntry {
    CWStringArray astrNames;
    std::vector<std::pair<CWString, CWString>> aChildren;
    // The child's text, and whether the child is there.
    bool GetChild(const CWString& strName, CWString& strText) const;
};

class CPDTTable {
public:
    // Loads "PDT.xml" of the program's data files.
    CPDTTable();
    // Loads the file at that path (tests).
    explicit CPDTTable(const CWString& strPath);

    void Load(const CWString& strPath);
    // Exact: the name's own case-insensitive match; otherwise also the table names the name occurs
    // in, the pieces that occur in the name, and "?" patterns. The name becomes the table's form.
    bool FindName(CWString& strName, bool bExactOnly) const;
    bool FindNameByVendorProduct(int nVendorID, int nProductID, CWString& strName) const;
    // The entry whose "DeviceID" ("vid_0781&pid_7400") is the device's USB id.
    bool FindNameByHardwareKey(int nVendorID, int nProductID, CWString& strName) const;
    // The id of a hardware key after the prefix ("usb\\vid_0781&pid_7400\\..."), up to the next
    // "\\": the first entry of that "DeviceID" (any case) gives its first name.
    bool MatchHardwareKey(const CWString& strKey, const CWString& strPrefix, CWString& strName) const;
    // The whole chain of look-ups; the table name is empty when nothing matched.
    bool ResolveName(const CWString& strDeviceName, int nVendorID, int nProductID, const CWString& strDisplayName,
                     CWString& strTableName) const;
    const CWStringArray& GetNames() const { return m_astrNames; }
    const CWStringArray& GetIgnoredNames() const { return m_astrIgnored; }
    // The entry one of whose names equals the table name (any case), or null.
    const SPDTEntry* FindEntry(const CWString& strTableName) const;

private:
    std::vector<SPDTEntry> m_aEntries;
    CWStringArray m_astrNames;
    CWStringArray m_astrIgnored;
    // Per name: its ";" pieces with whether each is a pattern, taken once at loading for the
    // partial search. The names and pieces lower-cased lie side by side in one UTF-8 buffer, where
    // a text occurs in another exactly where its bytes do: one name after another, each followed
    // by its pieces (m_aLowerTexts holds each name's text, then its pieces' texts).
    struct SNameParts {
        std::vector<CWString> astrPieces;
        std::vector<bool> abPattern;
        uint32_t nFirstText = 0; // the name's text in m_aLowerTexts; its pieces' follow
    };
    struct STextSpan {
        uint32_t nAt = 0;
        uint32_t nLength = 0;
    };
    std::vector<SNameParts> m_aNameParts;
    std::string m_strLowerBytes;
    std::vector<STextSpan> m_aLowerTexts;
    void AddNameParts(const CWString& strName);
    // The first pattern piece that the name fits (an empty name fits only a pattern).
    bool FindPattern(CWString& strName) const;
    // Each name's first place in m_astrNames.
    CStringMapNoCase<int> m_mapNames;
    // Each name's entry.
    CStringMapNoCase<int> m_mapEntries;
};

bool IsWildcardPattern(const CWString& strText);
bool MatchWildcardPattern(const CWString& strPattern, const CWString& strText);
// Applies the entry of the table name to the device: its type and plug-in, with bApplyFirstUse
// its first-use values, and the description values it names.
void LoadPDTInfo(const CPDTTable& table, const CWString& strTableName, CHHManager& manager, bool bApplyFirstUse);
