#pragma once
// Building search texts from values ('[Artist]=[a],[b]') and showing search texts to the user:
// value lists as plain text, a search line by line, and one term split for the smartlist
// rules editor.
// Thread: the caller's; playlist names are read through the playlists database's lock.

#include "core/WString.h"
#include "core/WStringArray.h"

class CZNSearchHelper;

// "[" + field name + "]=".
CWString FieldSearchPrefix(const CWString& strFieldName);
// '[a],[b]': escaped values in brackets, later duplicates (any case) left out; with
// bMarkerMeansEmpty an escaped value equal to the marker is written as the empty value "[]".
CWString FormatValueList(const CWStringArray& aValues, const CWString& strEmptyMarker, bool bMarkerMeansEmpty);
// '[field]=[a],[b]': each value matched exactly, the values alternatives.
CWString BuildFieldSearchForValues(const CWString& strFieldName, const CWStringArray& aValues);
CWString BuildFieldSearch(const CWString& strFieldName, const CWString& strValue);

// '[a],[b]' as "a" + separator + "b"; "[]" as "<empty>".
CWString ValueListToDisplay(const CWString& strText, const CWString& strSeparator);
// Every element through ValueListToDisplay with ",".
void ValueListsToDisplay(CWStringArray& aTexts);

// Label and value of one token ('Not Genre: ', 'rock, pop'); false when not described.
bool DescribeSearchTerm(CZNSearchHelper& helper, const CWString& strToken, CWString* pLabel, CWString* pValue);
// One line per token of the helper joined with "\r\n"; an undescribed token is its own line
// with bShowUndescribed, else an empty line.
CWString DescribeSearch(CZNSearchHelper& helper, bool bShowUndescribed);
// Field (or playlist label), data type and values of one term for the rules editor; false for
// "and" and for tokens that name no field and no playlist.
bool SplitTermForEditor(CZNSearchHelper& helper, const CWString& strToken, CWString* pLabel, int* pnDataType,
                        CWStringArray* pValues);
