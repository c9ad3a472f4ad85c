#pragma once
// Human-readable texts for sizes, durations and counts, numbered and plural names, and a
// small list that joins text groups. Words go through the translation hook
// (GetCoreHooks().pfnTranslate); numbers use the "C" conventions whatever the locale.
// Thread: every function is safe on any thread; a CGroupedTextList belongs to one thread.
//
// Rulings:
// - FormatCount always writes the number ("1 file"), with or without translation; the
//   word is translated whole: the noun for 1, noun + ending otherwise ("files").
// - FormatDuration in any style but 1 writes the clock form under one day ("1:00",
//   "01:02:05"), then "%.1f hours" below two days, "%.1f days" below a year, "%.2f years".
// - FormatDuration2 writes hours as "%02d:" in front of "%02d:%02d" ("01:02:05").
// - MakePlural turns only "gallery" (any case) into "galleries"; other words in "y" take "s".

#include <cstdint>
#include <vector>

#include "core/WString.h"

// "%.1f GB" from 2^30 bytes, "%.1f MB" from 2^20, "%.1f KB" from 2^10, else "%d bytes";
// a negative size is written by its magnitude with "-" in front.
CWString FormatByteSize(int64_t nBytes);

// nStyle 1: rounded to the whole minute, as counted words ("45 minutes", "1 hour",
// "2 hours 5 minutes"). Any other style: see the ruling above. Negative durations are
// written by their magnitude with "-" in front.
CWString FormatDuration(int64_t nSeconds, int nStyle = 0);

// Clock form "%d:%02d" (minutes:seconds); once the whole hours reach nHourThreshold the
// form is "%02d:%02d:%02d" (so 0 always shows hours, 1 shows them from one hour on).
// Negative values get a leading "-".
CWString FormatDuration2(int64_t nSeconds, int nHourThreshold = 1);

// "%d %s": the count and the noun, with the plural ending when the count is not 1.
CWString FormatCount(int64_t nCount, const CWString& strNoun, const CWString& strPluralEnding, bool bTranslate = true);

// "Name" -> "Name (2)"; "Name (n)" with a blank and n of up to four digits -> "Name (n+1)".
// Callers repeat it until the name is unique.
CWString MakeNextNumberedName(const CWString& strName);

// English plural of a display name, in place, decided by its last word: "people" (any case)
// stays; "gallery" (any case) becomes "galleries"; otherwise "s" goes right after the last
// letter unless that letter is "s" or "S" ("Track #" -> "Tracks #"). A backslash met while
// looking for the last letter from the end leaves the text unchanged.
void MakePlural(CWString& strName);

// Text groups joined into one text: each group's non-empty texts joined with the group
// separator, the groups joined with the line separator (a group without non-empty texts
// still takes its line).
class CGroupedTextList {
public:
    CGroupedTextList(const CWString& strGroupSeparator, const CWString& strLineSeparator);

    void NewGroup();
    // Appends to the current group, starting one when there is none.
    void Add(const CWString& strText);
    CWString Join() const;

private:
    CWString m_strGroupSeparator;
    CWString m_strLineSeparator;
    std::vector<std::vector<CWString>> m_aGroups;
};
