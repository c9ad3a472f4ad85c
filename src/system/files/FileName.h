#pragma once
// CFileName: the program's file-name value, a path (or address) with named items.
// Thread: one object per thread; copies are independent.
//
// Text forms:
//   a plain path                "/music/a.mp3"
//   post-extension data         "/tv/show.zks;5": the text after the first ";" that follows a
//                               "." in the file name becomes the item "PostExtensionData"
//   the packed form             <XMLFN version="1.0"><Item Name="Filename">/music/a.mp3</Item>
//                               <Item Name="FileType">mp3</Item></XMLFN>
// GetPackedName gives the plain path when there are no items, the path + ";" + data when the
// post-extension data is the only item, else the packed form. A packed text that cannot be
// read (damaged XML, another root, a version other than 1.x) is taken as a plain path.

#include <string_view>
#include <utility>
#include <vector>

#include "core/WString.h"

class CFileName {
public:
    CFileName() = default;
    CFileName(const char16_t* pszName);
    CFileName(const CWString& strName);
    // The path strLocalPath joined to strFolder, with the "FileType" item when strFileType is set.
    CFileName(const CWString& strFolder, const CWString& strFileType, const CWString& strLocalPath);

    // Replaces the name by the one in strName, unpacking a packed name. Callers pass mode 1;
    // every mode reads the same.
    void ParsePackedName(const CWString& strName, int nMode = 1);
    CWString GetPackedName() const;

    const CWString& GetPath() const { return m_strPath; }
    // Replaces the path; the items stay.
    void SetPath(const CWString& strPath) { m_strPath = strPath; }
    // The disk path: "(Install Drive):" expanded; addresses unchanged.
    CWString GetLocalPath() const;
    // The file on disk: the local path, and for the DVD pseudo path ("dvd;" + the disc's
    // folder) the disc's IFO file.
    CWString GetDiskPath() const;
    // The "FileType" item when set, else "dvd" for the DVD pseudo path, else the extension in
    // lower case without the dot. Callers pass flag 1; every flag gives the same.
    CWString GetFileType(int nFlags = 1) const;
    // The same type as the name writes it, not yet in lower case (a view into this object).
    std::u16string_view GetWrittenFileType() const;
    // True when the local path names an existing file that is not a folder.
    bool Exists() const;

    void SetItem(const CWString& strName, const CWString& strValue);
    void SetItemInt(const CWString& strName, int nValue);
    void RemoveItem(const CWString& strName);
    bool HasItem(const CWString& strName) const;
    bool HasItems() const { return !m_aItems.empty(); }
    CWString GetItem(const CWString& strName, const CWString& strDefault = CWString()) const;
    int GetItemInt(const CWString& strName, int nDefault = 0) const;

    // The text after ";" behind the extension; empty when there is none.
    CWString GetPostExtensionData() const;
    // The path with MakeInstallDriveRelative applied; with items, packed with only the
    // "TVChannel" item when that is set, else followed by ";" and the post-extension data.
    CWString GetTVChannel() const;
    // A "d01o://" address (any case) as "http://" + the rest; any other path unchanged.
    CWString GetHttpPath() const;

private:
    using CItem = std::pair<CWString, CWString>;

    bool ParseXml(const CWString& strName);
    void ParsePlain(const CWString& strName);
    CWString PackXml(const CWString& strPath, const std::vector<CItem>& aItems) const;
    // By a view, so that a constant name costs no text per look-up.
    const CWString* FindItem(std::u16string_view svName) const;

    CWString m_strPath;
    std::vector<CItem> m_aItems; // in the order they were set
};
