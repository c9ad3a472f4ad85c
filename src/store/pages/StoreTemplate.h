#pragma once
// Store pages are rendered from HTML templates of the store folder ("Webpages/<name>.html"):
// the drawinfo block's pairs go to the content, count tokens are replaced first (pass 0), then
// loops are expanded (pass 1), then every other token (pass 2), then the style sheet's theme is
// set; the result is the store's "current" page.
// Rulings:
// - Every catalog value (names, reviews, biographies, ids in addresses) is written with its
//   HTML characters escaped and every link quoted, so no catalog text becomes markup; only
//   the "<br>" that split a review's or a biography's paragraphs stay line breaks.
// - A loop runs at most c_nMaxLoopIterations times, whatever its range says.
// - The page is written as UTF-8 and says so in a charset meta, so non-Latin names survive.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"

class CMediaFile;
class VXStoreContentInformation;

inline constexpr int c_nMaxLoopIterations = 1000;
inline constexpr char16_t c_pszNoNavigation[] = u"vxstore://command?type=nonav";

// Renders the template for the content and returns the page's path.
CWString RenderStorePage(VXStoreContentInformation& content, const CWString& strTemplatePath);
// Every range between the markers (nesting balanced) replaced, last first, by what the resolver
// makes of its inner text; the replacement holds the whole range on entry.
void ReplaceDelimitedTokens(CWString& strText, std::u16string_view svOpen, std::u16string_view svClose,
                            const std::function<void(const CWString&, CWString&)>& fnResolve);
// Puts the theme into the style-sheet link block ("Themes/<theme>.css").
void ApplyStoreTheme(const CWString& strTheme, CWString& strText);

CWString MakeStorePlaylistLink(const CWString& strId, const CWString& strName);
CWString MakeStoreArtistLink(const CWString& strArtistId, const CWString& strArtistName, bool bAnchor, bool bWithName);
CWString MakeStoreAlbumLink(const CWString& strAlbumId, const CWString& strAlbumName, const CWString& strArtistId,
                            const CWString& strArtistName, bool bAnchor, bool bWithNames);
CWString MakeStoreArtistLinkForFile(CMediaFile* pFile);
CWString MakeSimilarArtistLinks(const CWString& strSimilar);
