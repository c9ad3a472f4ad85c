/*
 * Holds the built-in defaults of the podcast settings and tag templates, and decides whether a
 * moment lies within a weekly download window. The same tables serve lookups and resets, so an
 * entry added to one is known to both. Days are bits of a seven-bit mask, times are minutes since
 * midnight.
 */
#include "media/podcast/PodcastSettings.h"

#include <cmath>

namespace {

struct SDefaultSetting {
    const char16_t* pszName;
    int nDefault;
};

constexpr SDefaultSetting kDefaultSettings[] = {
    {u"refresh_interval", 3600},   {u"retry_interval", 300},     {u"max_tries", 3},           {u"auto_max_episodes", 0},
    {u"purge_max_episodes", 1000}, {u"purge_max_disk", 1000000}, {u"purge_max_days", 365000},
};

struct SBuiltinTemplate {
    const char16_t* pszField;
    const char16_t* pszTemplate;
};

constexpr SBuiltinTemplate kBuiltinTemplates[] = {
    {u"Genre", u"Podcast"},         {u"Artist", u"[feed]"}, {u"Album", u"[feed]"},     {u"Name", u"[title]"},
    {u"Comment", u"[description]"}, {u"Composer", u""},     {u"Directory", u"[feed]"}, {u"Filename", u"[ymd] [title]"},
};

uint32_t DayBit(int64_t nDay)
{
    // The addition keeps negative day numbers in range for the shift: -1 gives 6.
    return 1u << static_cast<uint32_t>(((nDay % 7) + 7) % 7);
}

} // namespace

bool CPodcastTagSettings::HasValue() const
{
    // A stored "<DEFAULT>" counts as a value here, although IsTagTemplateUnset treats it as unset.
    for (const auto& entry : GetEntries()) {
        if (entry.second.IsNotEmpty())
            return true;
    }
    return false;
}

int GetDefaultPodcastSetting(const CWString& strName)
{
    for (const SDefaultSetting& setting : kDefaultSettings) {
        if (strName.CompareNoCase(setting.pszName) == 0)
            return setting.nDefault;
    }
    return -1;
}

void ResetPodcastDownloadSettings(CPodcastDownloadSettings& settings)
{
    settings.Clear();
    for (const SDefaultSetting& setting : kDefaultSettings)
        settings.Set(setting.pszName, setting.nDefault);
}

void ResetPodcastTagSettings(CPodcastTagSettings& templates)
{
    templates.Clear();
    // The marker is stored, not the built-in text, so the field is still left to the next level.
    for (const SBuiltinTemplate& builtin : kBuiltinTemplates)
        templates.Set(builtin.pszField, CWString(kTagDefault));
}

CWString GetBuiltinTagTemplate(const CWString& strField)
{
    for (const SBuiltinTemplate& builtin : kBuiltinTemplates) {
        if (strField.CompareNoCase(builtin.pszField) == 0)
            return builtin.pszTemplate;
    }
    return CWString();
}

bool IsTagTemplateUnset(const CWString& strTemplate)
{
    return strTemplate.IsEmpty() || strTemplate == kTagDefault;
}

bool PodcastTimeRange::Contains(double dDate) const
{
    if (stop_days == 0)
        return true;
    const double dDay = std::floor(dDate);
    const auto nMinute = static_cast<uint32_t>((dDate - dDay) * 1440.0);
    const auto nDay = static_cast<int64_t>(std::trunc(dDate));
    const uint32_t nBit = DayBit(nDay);
    // A window from Friday at 1320 to Saturday at 360 is open on Friday at minute 1380, as Friday
    // has no stop.
    if ((start_days & nBit) && nMinute >= start_time)
        return (stop_days & nBit) == 0 || nMinute <= stop_time;
    if ((stop_days & nBit) && nMinute >= stop_time)
        return false;
    // Back through the week to the day the window last opened.
    for (int nBack = 1; nBack <= 7; ++nBack) {
        const uint32_t nPrevious = DayBit(nDay - nBack);
        // The same window on Saturday at minute 120: Friday, one day back, opened it and has no
        // stop, so it is still open.
        if (start_days & nPrevious)
            return (stop_days & nPrevious) == 0 || start_time > stop_time;
        if (stop_days & nPrevious)
            return false;
    }
    return false;
}

const PodcastTimeRange& GetDefaultPodcastTimeRange()
{
    static const PodcastTimeRange s_default{127, 127, 0, 1439, 1, 1, 1000000};
    return s_default;
}
