#pragma once
// The libraries the user keeps: named locations under "Properties\Libraries" (value name = the
// library's name, value = its location), and the two forms of a location. A location is a
// folder of library files or the address of a library server ("d01o://host.example:port").
// The navigation tree's library menus will share this list.
// Thread: the UI thread.

#include "core/WString.h"
#include "core/WStringArray.h"

inline constexpr char16_t kLibraryServerScheme[] = u"d01o://";
inline constexpr char16_t kLibraryListKey[] = u"Properties\\Libraries";

// The stored form: a server address (a text with a "." that is not a path) trimmed and with
// "d01o://" in front, without a trailing separator; a folder ending in exactly one "/". A text
// starting with "/" or "~" is always a folder, so "/home/u/lib.v2" stays one; "~" stands for
// the home folder. An empty text stays empty.
CWString NormalizeLibraryAddress(const CWString& strLocation);
// The form a location is stored in: a folder under HALVORA_HOME as "$HALVORA_HOME/<rest>", so
// that a moved or copied home uses the library inside it; anything else normalized.
// NormalizeLibraryAddress reads both forms (and the absolute ones stored before).
CWString StoredLibraryLocation(const CWString& strLocation);
// The shown form: the stored form without a trailing "/" and without "d01o://".
CWString GetLibraryLocationDisplayForm(const CWString& strLocation);
bool IsLibraryServerLocation(const CWString& strLocation);

// The entry that stands for finding library servers on the local network: listed last while the
// product option is set, never stored.
inline constexpr char16_t kLibraryServerSearchName[] = u"Search for Library Servers";
inline constexpr char16_t kLibraryServerSearchLocation[] = u"d01o://localservers_autofind";
inline constexpr int kLibraryServerSearchOption = 138;

class CLibraryList {
public:
    // Reads the list; the search entries of older versions are dropped on the way.
    CLibraryList();

    // The stored libraries and, with the product option, the server search after them.
    int GetCount() const { return GetStoredCount() + (m_bServerSearch ? 1 : 0); }
    int GetStoredCount() const { return m_astrNames.GetCount(); }
    // Empty for an index outside the list.
    CWString GetName(int nIndex) const;
    CWString GetLocation(int nIndex) const;
    bool IsServerSearch(int nIndex) const { return m_bServerSearch && nIndex == GetStoredCount(); }
    // A stored name ignoring case, or the server search's name exactly.
    bool Contains(const CWString& strName) const;
    // The stored location of that name (exact name), the server search's address for its name;
    // empty when there is none.
    CWString GetPath(const CWString& strName) const;
    // The name of the first entry at that location (both compared in the stored form, a
    // server's address ignoring case); empty when none.
    CWString FindNameForPath(const CWString& strLocation) const;
    // Adds or replaces a library and writes the list; the server search's name is no library.
    void SetLibrary(const CWString& strName, const CWString& strLocation);
    // Replaces the stored list with these libraries, in this order, and writes it; the server
    // search among them is left out.
    void Replace(const CWStringArray& astrNames, const CWStringArray& astrLocations);

private:
    void Write();

    CWStringArray m_astrNames;
    CWStringArray m_astrLocations;
    bool m_bServerSearch = false;
};
