// The device's folders and file options as rows of the Handheld options page, stored back into
// its description, and the "640x480" text form of size pairs.

#include <algorithm>

#include "core/NumberText.h"
#include "devices/engine/HHManager.h"
#include "system/settings/SettingsKey.h"
#include "system/tools/Translation.h"
#include "ui/framework/lists/PropertyList.h"

namespace {

// Builds the rows of a device's folders and file options from one table and later reads the edited
// rows back into m_description. FillPropertyRows and SavePropertyRows walk the same table and
// build each row's label through GetPathRowLabel; that label is the only link between a row and
// its property, so both calls need the same prefix. Saving writes the description to the device's
// settings key and passes it to the plug-in only if a value differs. The last two functions turn a
// pair of sizes into text and back, with range limits and defaults.
enum class ERowKind { Edit, PlaylistFormat, Check };

struct SPathRow {
    const char16_t* pszLabel;
    const char16_t* pszProperty;
    ERowKind eKind;
};

// The table order is the order in which rows are added. The label is translated for display, while
// the property name is used as it stands to read and write m_description.
constexpr SPathRow kPathRows[] = {
    {u"Audio Path", u"AudioBasePath", ERowKind::Edit},
    {u"Images Path", u"ImageBasePath", ERowKind::Edit},
    {u"Video Path", u"VideoBasePath", ERowKind::Edit},
    {u"Data Path", u"DataBasePath", ERowKind::Edit},
    {u"Playlist Path", u"PlaylistBasePath", ERowKind::Edit},
    {u"Playlist Format", u"PlaylistFormat", ERowKind::PlaylistFormat},
    {u"Database Path", u"DatabaseBasePath", ERowKind::Edit},
    {u"Audible Path", u"AudibleBasePath", ERowKind::Edit},
    {u"Save cover art to 'Folder.jpg' file", u"SaveCoverArtToFolderJPG", ERowKind::Check},
    {u"Supported Types", u"SupportedFileTypes", ERowKind::Edit},
};

CWString RowPrefix(const CWString& strPrefix)
{
    // The empty test must come first, since the index of the last character would be -1 for an
    // empty prefix. "Device" becomes "Device\" and "Device\" stays as it is.
    if (strPrefix.IsEmpty() || strPrefix[strPrefix.GetLength() - 1] == u'\\')
        return strPrefix;
    return strPrefix + u"\\";
}

bool IsAudibleRow(const SPathRow& row)
{
    return CWString(row.pszProperty) == u"AudibleBasePath";
}

} // namespace

bool CHHManager::CanUseWMDM() const
{
    const int nType = GetDeviceType();
    // The drive path is required for both types, so a WMDM device without one gets false.
    return (nType == kHHDeviceDrive || nType == kHHDeviceWMDM) && HasDrivePath();
}

CWString CHHManager::GetPathRowLabel(const CWString& strPrefix, const CWString& strLabel)
{
    return RowPrefix(strPrefix) + Translate(strLabel);
}

int CHHManager::FillPropertyRows(VXPropertyList& rows, const CWString& strPrefix)
{
    const int nType = GetDeviceType();
    if (nType == kHHDeviceIpod)
        return 0;
    // The two halves are joined into one list separated by bars. The first half has to end in a
    // bar, or its last format and the first ASX format would run together as one entry.
    const CWString strFormats =
        Translate(u"M3U (relative paths)|M3U (full paths)|M3U (full paths without drive letter)|") +
        Translate(u"ASX (relative paths)|ASX (full paths)|ASX (full paths without drive letter)");
    for (const SPathRow& row : kPathRows) {
        const CWString strPath = GetPathRowLabel(strPrefix, row.pszLabel);
        switch (row.eKind) {
        case ERowKind::Edit:
            if (!IsAudibleRow(row) || m_description.SupportsAudibleFiles())
                (void)rows.AddEditRow(strPath, m_description.GetString(row.pszProperty));
            break;
        case ERowKind::PlaylistFormat:
            // A WMDM device gets no format row, and SavePropertyRows skips the same row for it.
            if (nType != kHHDeviceWMDM)
                (void)rows.AddNumberRow(strPath, m_description.GetInt(row.pszProperty, 0), strFormats, nullptr, 1);
            break;
        case ERowKind::Check:
            (void)rows.AddNumberRow(strPath, m_description.GetInt(row.pszProperty, 0), CWString());
            break;
        }
    }
    return 1;
}

int CHHManager::SavePropertyRows(const VXPropertyList& rows, const CWString& strPrefix)
{
    // The key is opened before any row is read, so a failure returns 0 with m_description
    // untouched.
    std::unique_ptr<CSettingsKey> spKey = OpenDeviceSettingsKey();
    if (!spKey)
        return 0;
    const int nType = GetDeviceType();
    bool bChanged = false;
    if (nType != kHHDeviceIpod) {
        for (const SPathRow& row : kPathRows) {
            if (row.eKind == ERowKind::PlaylistFormat && nType == kHHDeviceWMDM)
                continue;
            CWString strValue;
            // A row the list does not hold (the audible path of a device without audible files)
            // keeps the description's value.
            if (!rows.GetRowValueText(GetPathRowLabel(strPrefix, row.pszLabel), strValue))
                continue;
            // Number and check rows are reduced to plain integer text before the comparison, so
            // another spelling of the same number, such as "01" for "1", does not count as a
            // change.
            if (row.eKind != ERowKind::Edit)
                strValue = IntToText(static_cast<int>(TextToInt64(strValue)));
            if (strValue != m_description.GetString(row.pszProperty)) {
                m_description.SetString(row.pszProperty, strValue);
                bChanged = true;
            }
        }
    }
    // This runs even when no row changed, and also for an iPod, whose rows are skipped above. It
    // comes before NormalizeBasePaths, so the key is written from the values as they were entered.
    m_description.SaveUserSettings(*spKey);
    // The plug-in hears of the description only when it changed: the call waits for its thread.
    if (bChanged) {
        m_description.NormalizeBasePaths(true);
        UpdatePluginDeviceInfo();
    }
    return 1;
}

CWString FormatSizePair(const std::pair<int, int>& size, const CWString& strSeparator)
{
    return CWString::FormatNew(u"%d%s%d", size.first, strSeparator, size.second);
}

bool ParseSizePair(std::pair<int, int>& size, const CWString& strText, const CWString& strSeparator, int nMinimum,
                   int nMaximum, int nFirstDefault, int nSecondDefault)
{
    // The defaults go in first, so each return of false leaves them in size. Values that were read
    // replace them only after both parts have passed.
    size = {nFirstDefault, nSecondDefault};
    CWStringArray astrParts;
    astrParts.Split(strText.View(), strSeparator.View(), false, ESplitEmpty::Keep);
    if (astrParts.GetCount() != 2)
        return false;
    int anValues[2] = {0, 0};
    for (int i = 0; i < 2; ++i) {
        CWString strPart = astrParts[i];
        strPart.Trim();
        int nEnd = 0;
        const double dValue = TextToDouble(strPart, &nEnd);
        // The whole trimmed part must be a number: " 640 x 480 " is accepted with the separator
        // "x", but "640px" is refused because the number ends before the text does.
        if (strPart.IsEmpty() || nEnd != strPart.GetLength())
            return false;
        // A number out of range is limited, not refused: with a range of 1 to 4096, "0x9000" gives
        // 1 and 4096. Clamping as a double also comes before the cast, as a value too large for an
        // int could not be converted. nMinimum must not exceed nMaximum.
        anValues[i] = static_cast<int>(
            std::clamp(dValue, static_cast<double>(nMinimum), static_cast<double>(nMaximum)));
    }
    size = {anValues[0], anValues[1]};
    return true;
}
