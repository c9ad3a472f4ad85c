#pragma once
// The text operations of the web gallery's template language, on UTF-16 text. Markers and
// labels are ASCII and found without regard to case.
// Thread: any.

#include <optional>
#include <string>
#include <string_view>

#include "core/WString.h"

using GalleryText = std::u16string;
using GalleryView = std::u16string_view;

inline constexpr size_t kGalleryNotFound = GalleryText::npos;

size_t GalleryFind(GalleryView svText, GalleryView svNeedle, size_t nFrom = 0);
bool StartsWithNoCase(GalleryView svText, GalleryView svPrefix);
// The text between the first X and the first Y after it; nullopt when either is missing.
std::optional<GalleryText> FindBetween(GalleryView svText, GalleryView svOpen, GalleryView svClose);
// The same, empty when either is missing.
GalleryText Between(GalleryView svText, GalleryView svOpen, GalleryView svClose);
// The end (one past) of the range from an X at nStart to its Y, skipping as many Ys as further
// Xs come between; kGalleryNotFound when the range does not close.
size_t FindNestedEnd(GalleryView svText, size_t nStart, GalleryView svOpen, GalleryView svClose);
// Removes every range from X to Y, nesting-aware (the first only with bFirstOnly).
void RemoveRanges(GalleryText& strText, GalleryView svOpen, GalleryView svClose, bool bFirstOnly = false);
// Every occurrence, without regard to case; the count replaced.
int ReplaceAllNoCase(GalleryText& strText, GalleryView svWhat, GalleryView svBy);
bool ReplaceFirstNoCase(GalleryText& strText, GalleryView svWhat, GalleryView svBy);
// Every occurrence, case-sensitive.
void ReplaceAll(GalleryText& strText, GalleryView svWhat, GalleryView svBy);
// Leading white space, an optional sign and the leading digits; 0 without digits.
int ReadGalleryNumber(GalleryView svText);
GalleryText GalleryNumber(long long nValue);
// "&", quotes, "<", ">" and "'" as HTML entities.
GalleryText EscapeHtml(GalleryView svText);
// The JSON list's escaping: entities first, then backslash forms of \ " ' / and &.
GalleryText EscapeGalleryJson(GalleryView svText);

inline GalleryText ToGalleryText(const CWString& str)
{
    return GalleryText(str.View());
}
inline CWString FromGalleryText(GalleryView sv)
{
    return CWString(sv);
}
