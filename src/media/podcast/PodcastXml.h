#pragma once
// The typed values of podcast.xml and of the feed documents, read from and written to the
// children of an element. A value that does not parse throws SPodcastParseError (context,
// element, value); an empty element text leaves the member as it is.
// Thread: the document's owner.

#include <cstdint>
#include <functional>

#include "media/podcast/PodcastEpisode.h"
#include "media/podcast/PodcastSettings.h"
#include "system/xml/XmlDocument.h"

inline constexpr uint32_t kPodcastUnsetUInt = 0xFFFFFFFFu;

// Calls fnChild for each element child of the element at nParentPos; the child is the
// document's current element during the call.
void ForEachPodcastChild(CXmlDocument& document, int nParentPos, const std::function<void(int nPos)>& fnChild);

void ReadPodcastUInt(const CXmlDocument& document, const CWString& strContext, uint32_t& nMember);
void ReadPodcastFlag(const CXmlDocument& document, const CWString& strContext, uint32_t& nMember);
void ReadPodcastText(const CXmlDocument& document, CWString& strMember);
// A date element of a feed document (RFC 822, ISO 8601 or a free-form date); false (member
// unchanged) for a text that names no date: that episode goes undated, the feed still reads.
bool ReadPodcastDate(const CXmlElementView& element, double& dMember);

// With the document's current element as the parent.
void WritePodcastUInt(CXmlDocument& document, const CWString& strName, uint32_t nValue);
void WritePodcastText(CXmlDocument& document, const CWString& strName, const CWString& strValue);

// "download", "tag" and "time" of the configuration and of a feed.
void ReadDownloadSettings(CXmlDocument& document, int nPos, CPodcastDownloadSettings& settings);
void ReadTagSettings(CXmlDocument& document, int nPos, CPodcastTagSettings& templates);
void ReadTimeRange(CXmlDocument& document, int nPos, const CWString& strContext, PodcastTimeRange& range);
void WriteDownloadSettings(CXmlDocument& document, const CPodcastDownloadSettings& settings);
void WriteTagSettings(CXmlDocument& document, const CPodcastTagSettings& templates);
void WriteTimeRange(CXmlDocument& document, const PodcastTimeRange& range);
