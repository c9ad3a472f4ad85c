#pragma once
// CDivantaEntryArray: the visible root entries of the full-screen interface as the user chose
// them, and their stored text form: the counted integer 16, the count, then each entry's own
// text form ("KXE", 3, kind, name, flags, number, value) as one counted token.
//
// Rulings:
// - A text of another format number (an empty one too) gives the default root entries; an
//   entry in it that does not parse is skipped.
// Thread: the UI thread.

#include <vector>

#include "ui/fullscreen/ItemRoller.h"

class CDivantaEntryArray : public std::vector<CDivantaEntry> {
public:
    CWString ToText() const;
    void FromText(const CWString& strText);
    // Same kind, name, flags, number and value.
    bool Contains(const CDivantaEntry& entry) const;

    // One entry's text form; false (the entry unchanged) for another tag or format.
    static CWString EntryToText(const CDivantaEntry& entry);
    static bool EntryFromText(const CWString& strText, CDivantaEntry& entry);
};
