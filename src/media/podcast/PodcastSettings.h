#pragma once
// The podcast settings that exist once for the whole configuration and once more per feed: the
// download settings (named integers, -1 or absent = this level does not set it), the tag
// templates (library field -> template, "<DEFAULT>" or empty = the next level decides) and the
// weekly download windows. A feed's value overrides the podcast-wide one; built-in defaults
// stand behind both.
// Thread: the owner's lock (the feed's, or the UI thread for the podcast-wide settings).

#include <cstdint>
#include <utility>
#include <vector>

#include "core/WString.h"

inline constexpr char16_t kTagDefault[] = u"<DEFAULT>";

// Named values kept in the order they were first stored, names compared ignoring case.
template <typename TValue>
class CPodcastPropertySet {
public:
    const TValue* Find(const CWString& strName) const
    {
        for (const auto& entry : m_aEntries) {
            if (entry.first.CompareNoCase(strName) == 0)
                return &entry.second;
        }
        return nullptr;
    }
    void Set(const CWString& strName, TValue value)
    {
        for (auto& entry : m_aEntries) {
            if (entry.first.CompareNoCase(strName) == 0) {
                entry.second = std::move(value);
                return;
            }
        }
        m_aEntries.emplace_back(strName, std::move(value));
    }
    void Clear() { m_aEntries.clear(); }
    const std::vector<std::pair<CWString, TValue>>& GetEntries() const { return m_aEntries; }

private:
    std::vector<std::pair<CWString, TValue>> m_aEntries;
};

class CPodcastDownloadSettings : public CPodcastPropertySet<int> {
public:
    // -1 when the key is not set here.
    int GetInt(const CWString& strName) const
    {
        const int* pnValue = Find(strName);
        return pnValue ? *pnValue : -1;
    }
};

class CPodcastTagSettings : public CPodcastPropertySet<CWString> {
public:
    CWString GetTemplate(const CWString& strField) const
    {
        const CWString* pstrValue = Find(strField);
        return pstrValue ? *pstrValue : CWString();
    }
    bool HasValue() const;
};

// The built-in default of a download setting (-1 for an unknown name).
int GetDefaultPodcastSetting(const CWString& strName);
void ResetPodcastDownloadSettings(CPodcastDownloadSettings& settings);
void ResetPodcastTagSettings(CPodcastTagSettings& templates);
// The built-in template of a library field (empty for an unknown field).
CWString GetBuiltinTagTemplate(const CWString& strField);
// Empty and "<DEFAULT>" leave the decision to the next level.
bool IsTagTemplateUnset(const CWString& strTemplate);

struct PodcastTimeRange {
    uint32_t start_days = 127;
    uint32_t stop_days = 0;
    uint32_t start_time = 0;
    uint32_t stop_time = 0;
    uint32_t auto_download = 0;
    uint32_t manual_download = 1;
    uint32_t max_bandwidth = 0;

    // Whether the window holds the local time given as an OLE date (day number mod 7: 0 Saturday).
    bool Contains(double dDate) const;
};

// The window that holds when no stored window does; also the one added to a configuration
// that holds none after loading.
const PodcastTimeRange& GetDefaultPodcastTimeRange();
