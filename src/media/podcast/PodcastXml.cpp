/*
 * Turns the child elements of podcast documents into typed settings and back. Readers walk the
 * children through ForEachPodcastChild, and the value readers take the name and text of whichever
 * element is then current. Number and flag readers throw on bad text, while the date, download and
 * tag readers do not. WritePodcastUInt and WritePodcastText leave out unset values, so reading the
 * output back leaves those members untouched. Reader and writer are tied together only by their
 * element names, which must be changed on both sides.
 */
#include "media/podcast/PodcastXml.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "core/DateTime.h"

namespace {

[[noreturn]] void ThrowParseError(const CWString& strContext, const CWString& strElement, const CWString& strValue)
{
    throw SPodcastParseError{strContext, strElement, strValue};
}

// "%u" with nothing after the number.
bool ParseUInt(const CWString& strText, uint32_t& nValue)
{
    const std::string strUtf8 = strText.ToUtf8();
    // strtoull would skip leading spaces and accept a sign, turning "-1" into a huge number, so
    // the first character must be a digit.
    if (strUtf8.empty() || strUtf8[0] < '0' || strUtf8[0] > '9')
        return false;
    errno = 0;
    char* pEnd = nullptr;
    const unsigned long long nParsed = std::strtoull(strUtf8.c_str(), &pEnd, 10);
    // Refuses overflow, trailing characters and values over 32 bits: "12a" and "4294967296" fail,
    // "4294967295" passes. nValue is written only on success.
    if (errno != 0 || *pEnd != '\0' || nParsed > 0xFFFFFFFFull)
        return false;
    nValue = static_cast<uint32_t>(nParsed);
    return true;
}

// Entering the new element makes it the parent for what fnChildren adds; leaving it afterwards
// returns the document to the level the caller had.
void AddNested(CXmlDocument& document, const CWString& strName, const std::function<void()>& fnChildren)
{
    (void)document.AddElement(CWString(), strName, eXmlAddChild);
    (void)document.EnterElement();
    fnChildren();
    (void)document.LeaveElement();
}

} // namespace

void ForEachPodcastChild(CXmlDocument& document, int nParentPos, const std::function<void(int nPos)>& fnChild)
{
    // Each position found is the starting point of the next search, and 0 ends the walk, so a
    // parent without children makes no call.
    for (int nPos = document.FindNextMatch(0, nParentPos); nPos; nPos = document.FindNextMatch(nPos, nParentPos))
        fnChild(nPos);
}

void ReadPodcastUInt(const CXmlDocument& document, const CWString& strContext, uint32_t& nMember)
{
    const CWString strText = document.GetData();
    if (strText.IsEmpty())
        return;
    uint32_t nValue = 0;
    if (!ParseUInt(strText, nValue))
        ThrowParseError(strContext, document.GetNodeName(), strText);
    // Reached only after a successful parse, so a throw leaves the member with its old value.
    nMember = nValue;
}

void ReadPodcastFlag(const CXmlDocument& document, const CWString& strContext, uint32_t& nMember)
{
    const CWString strText = document.GetData();
    if (strText.IsEmpty())
        return;
    uint32_t nValue = 0;
    // Only 0 and 1 are flags; "2" throws just as "yes" does.
    if (!ParseUInt(strText, nValue) || nValue >= 2)
        ThrowParseError(strContext, document.GetNodeName(), strText);
    nMember = nValue;
}

void ReadPodcastText(const CXmlDocument& document, CWString& strMember)
{
    const CWString strText = document.GetData();
    // An empty element cannot clear a text that the member already holds.
    if (strText.IsNotEmpty())
        strMember = strText;
}

bool ReadPodcastDate(const CXmlElementView& element, double& dMember)
{
    const CWString strText = element.GetData();
    CDateTime date;
    // The internet date formats are tried first and the general parser only if they fail; its
    // return value 0 means failure.
    if (strText.IsEmpty() || (!ParseInternetDate(strText, date) && CDateTime::Parse(strText, date) == 0))
        return false;
    dMember = date.GetValue();
    return true;
}

void WritePodcastUInt(CXmlDocument& document, const CWString& strName, uint32_t nValue)
{
    // The unset marker is expressed by a missing element, while 0 is a real value and is written
    // as "0".
    if (nValue != kPodcastUnsetUInt)
        (void)document.AddElement(CWString::FromUtf8(std::to_string(nValue)), strName, eXmlAddChild);
}

void WritePodcastText(CXmlDocument& document, const CWString& strName, const CWString& strValue)
{
    if (strValue.IsNotEmpty())
        (void)document.AddElement(strValue, strName, eXmlAddChild);
}

void ReadDownloadSettings(CXmlDocument& document, int nPos, CPodcastDownloadSettings& settings)
{
    ForEachPodcastChild(document, nPos, [&](int) {
        // The child's name is the key, so no list of known settings is needed here. Unlike
        // ReadPodcastUInt, atoi does not reject bad text: "abc" is stored as 0 and "12x" as 12.
        settings.Set(document.GetNodeName(), std::atoi(document.GetData().ToUtf8().c_str()));
    });
}

void ReadTagSettings(CXmlDocument& document, int nPos, CPodcastTagSettings& templates)
{
    // The search also makes the first child current, which the checks below rely on. Unless that
    // child is version with the text "2", the whole element is ignored and templates stays as it
    // was.
    const int nFirst = document.FindNextMatch(0, nPos);
    if (!nFirst || document.GetNodeName().CompareNoCase(u"version") != 0 || document.GetData() != u"2")
        return;
    ForEachPodcastChild(document, nPos, [&](int) {
        // The version marker is not a template, so it must not be stored as one.
        if (document.GetNodeName().CompareNoCase(u"version") != 0)
            templates.Set(document.GetNodeName(), document.GetData());
    });
}

void ReadTimeRange(CXmlDocument& document, int nPos, const CWString& strContext, PodcastTimeRange& range)
{
    struct SField {
        const char16_t* pszName;
        uint32_t PodcastTimeRange::*pMember;
        bool bFlag;
    };
    // Ties each element name to its member, with true for those limited to 0 or 1. A new field
    // needs a row here and a line in WriteTimeRange.
    static constexpr SField kFields[] = {
        {u"start_days", &PodcastTimeRange::start_days, false},
        {u"stop_days", &PodcastTimeRange::stop_days, false},
        {u"start_time", &PodcastTimeRange::start_time, false},
        {u"stop_time", &PodcastTimeRange::stop_time, false},
        {u"max_bandwidth", &PodcastTimeRange::max_bandwidth, false},
        {u"auto_download", &PodcastTimeRange::auto_download, true},
        {u"manual_download", &PodcastTimeRange::manual_download, true},
    };
    ForEachPodcastChild(document, nPos, [&](int) {
        const CWString strName = document.GetNodeName();
        // Names are compared without regard to case, unknown ones fall through without an error,
        // and a repeated element overwrites the earlier value.
        for (const SField& field : kFields) {
            if (strName.CompareNoCase(field.pszName) != 0)
                continue;
            if (field.bFlag)
                ReadPodcastFlag(document, strContext, range.*field.pMember);
            else
                ReadPodcastUInt(document, strContext, range.*field.pMember);
        }
    });
    // These checks run after the walk, on all four members whether or not an element was present.
    // The caller's starting values must therefore be in range too: one left at kPodcastUnsetUInt
    // throws. Days run from 0 to 127 and times from 0 to 1439. The values read are already in
    // range when a check throws.
    if (range.start_days >= 128)
        ThrowParseError(strContext, u"start_days", u"Range_Error");
    if (range.stop_days >= 128)
        ThrowParseError(strContext, u"stop_days", u"Range Error");
    if (range.start_time >= 1440)
        ThrowParseError(strContext, u"start_time", u"Range_Error");
    if (range.stop_time >= 1440)
        ThrowParseError(strContext, u"stop_time", u"Range Error");
}

void WriteDownloadSettings(CXmlDocument& document, const CPodcastDownloadSettings& settings)
{
    // The element is written even when there are no entries, unlike "tag" below.
    AddNested(document, u"download", [&] {
        for (const auto& entry : settings.GetEntries())
            (void)document.AddElement(CWString::FromUtf8(std::to_string(entry.second)), entry.first, eXmlAddChild);
    });
}

void WriteTagSettings(CXmlDocument& document, const CPodcastTagSettings& templates)
{
    if (!templates.HasValue())
        return;
    // The version has to be the first child, because ReadTagSettings looks at no other position
    // for it and drops the templates otherwise.
    AddNested(document, u"tag", [&] {
        (void)document.AddElement(u"2", u"version", eXmlAddChild);
        for (const auto& entry : templates.GetEntries())
            (void)document.AddElement(entry.second, entry.first, eXmlAddChild);
    });
}

void WriteTimeRange(CXmlDocument& document, const PodcastTimeRange& range)
{
    // Members that are unset get no element, so ReadTimeRange keeps the caller's value for them.
    // The order of the children does not matter, as they are looked up by name.
    AddNested(document, u"time", [&] {
        WritePodcastUInt(document, u"start_days", range.start_days);
        WritePodcastUInt(document, u"stop_days", range.stop_days);
        WritePodcastUInt(document, u"start_time", range.start_time);
        WritePodcastUInt(document, u"stop_time", range.stop_time);
        WritePodcastUInt(document, u"max_bandwidth", range.max_bandwidth);
        WritePodcastUInt(document, u"auto_download", range.auto_download);
        WritePodcastUInt(document, u"manual_download", range.manual_download);
    });
}
