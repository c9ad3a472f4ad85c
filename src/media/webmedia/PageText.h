#pragma once
// The text scans the web-media site handlers make over links and fetched pages: the text
// between two markers, the decoded form of a page, stream links in a page's text and the forms
// of a link that stand for a radio stream.
// Thread: any.

#include "core/WString.h"

// The text after the first strOpen (any case) up to the next strClose (any case), or to the
// end when none follows; empty without strOpen.
CWString TextBetween(const CWString& strText, std::u16string_view svOpen, std::u16string_view svClose);

// The text of an address (over HTTP) or a local file; empty when it cannot be read.
CWString ReadPageText(const CWString& strPathOrUrl);

// Percent escapes, then character references decoded.
CWString DecodePageText(const CWString& strText);

// The first stream link of a page: a quoted "http:/" address ending in one of the stream
// extensions (tried in their order), else the first "mms://" address up to the nearer quote.
// Empty when there is none.
CWString FindStreamLinkInText(const CWString& strText);

// Whether the link holds the marker (given in lower case), in any case. Every handler of the
// list asks about the same link: its lower-case form is made once per link and thread.
bool LinkContains(const CWString& strLink, std::u16string_view svLowerMarker);

// "http://" (optional), four dot-separated numbers, ":" and a port up to the end.
bool IsNumericAddressWithPort(const CWString& strLink);

// A link the stream-link end takes: a stream extension, "mms://" or a numeric address with
// a port; never a local file ("file:" or a path). The answer for the last link asked is kept
// (per thread).
bool IsStreamLink(const CWString& strLink);

// The stream extensions, in the order a page is searched for them.
inline constexpr const char16_t* kStreamExtensions[] = {u"pls", u"mpl", u"asx", u"mp3", u"m3u",
                                                        u"wma", u"ram", u"ra",  u"rm"};
