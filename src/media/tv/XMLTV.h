#pragma once
// The XMLTV guide import: programme elements become programme records of the library
// (AddTVProgram) on the channel whose "TV XMLTV ID" matches, the purge of old programmes and
// the time of the last refresh.
// Rulings:
// - XMLTV times are read in every legal form ("YYYY", "YYYYMM", ... up to 14 digits, an
//   optional zone "+hhmm"/"-hhmm" or a zone name such as "BST" or "EST"), each part checked
//   against its range; a time that is not one gives 0 and the programme is skipped.
// - The file's declared encoding holds (ISO-8859-1, Windows-1252, UTF-16 with a byte-order
//   mark); HTML entities the guide uses without declaring them ("&eacute;") read as their
//   characters in titles, descriptions and channel names.
// - A zoned time is turned into local time with the zone offset in force at that instant,
//   so programmes across a change of daylight saving land on their true local time.
// - A document that does not parse is an error: nothing is imported.
// - The purge removes the programme records no recording rule refers to; records a rule still
//   names only lose the programme flag.
// Thread: the UI thread, or a worker through the records' locking accessors.

#include <functional>
#include <map>
#include <string_view>

#include "core/DateTime.h"
#include "core/WString.h"

class CXmlDocument;
class HVDB;

// 0 for text that is no XMLTV time.
CDateTime ParseXMLTVTime(const CWString& strText);
// The same for the guide's own bytes, as the import reads them.
CDateTime ParseXMLTVTime(std::string_view svUtf8);

// A programme's date as its record stores it: the shortest text that reads back as the same number.
CWString ShortestDateText(double dValue);

// Channels of the document ("id" -> "display-name"); false for a document without root "tv"
// or without channels.
bool ReadXMLTVChannels(const CWString& strFileName, CXmlDocument& document, std::map<CWString, CWString>& mapChannels);

struct SXMLTVImport {
    int nWritten = 0;
    bool bParsed = false; // false: the document is not XMLTV (no root "tv")
};
SXMLTVImport ImportXMLTVPrograms(const CXmlDocument& document, HVDB* pDatabase = nullptr);

// Whether a recording rule still names the programme key (the purge keeps its record).
using FProgramInUse = std::function<bool(int nKey)>;
int PurgeTVPrograms(int nDays, const FProgramInUse& fnInUse = {}, HVDB* pDatabase = nullptr);

void SetGuideLastRefreshNow();
