#pragma once
// The built-in site handlers of the web media list and their recognisers: video pages (the
// video-sharing site and the video search, whose page reader knows both), image results,
// gallery images, a film service's player page, a cable site's video parameters and embedded
// player, and the radio directories' stream links.
// The sites' addresses are settings ("Web Media - Site Address - " + key, defaults below), so
// the tests serve their pages from a loopback server; when a live site changes its pages, its
// handler finds nothing and the link navigates as usual.
// Thread: the UI thread.

#include <functional>
#include <memory>
#include <vector>

#include "media/webmedia/WebMediaPlugin.h"

inline constexpr char16_t kWebMediaSiteAddressSetting[] = u"Web Media - Site Address - ";
// The cable site's API user; empty (the default) turns that handler off.
inline constexpr char16_t kWebMediaCharterTokenSetting[] = u"Web Media - Charter Communications - API User";
// The film service's player page is asked as the browser it was made for.
inline constexpr char16_t kWebMediaPlayerUserAgent[] =
    u"Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.1; SV1; .NET CLR 1.1.4322; .NET CLR 2.0.50727)";
inline constexpr int kStreamProbeTimeoutMs = 5000;

// The address of a site's service: the setting, else the default (without a trailing "/").
CWString GetWebMediaSiteAddress(const CWString& strKey, const CWString& strDefault);

// Whether a reader opens the address within the time (a video variant's probe). Tests may
// install their own; an empty function restores the reader's.
using FStreamProbe = std::function<bool(const CWString& strUrl, int nTimeoutMs)>;
void SetWebMediaStreamProbe(FStreamProbe fnProbe);

// Appends the built-in site handlers, in list order.
void AddBuiltInSiteHandlers(std::vector<std::unique_ptr<CWebMediaPlugin>>& aspPlugins);

// What a video page gives: the stream address, the title and the file type.
struct SFoundVideo {
    CWString strUrl;
    CWString strTitle;
    CWString strFileType = u"flv";
};
// The video page's reading for a link; false when the link names no video page or the page
// gives no stream.
bool ReadVideoPage(const CWString& strLink, SFoundVideo& found);
