#pragma once
// Web links: each CLink names a site, the address opened when there is no file to look up
// ("Base URL"), an expression that builds the address for a file ("Search URL", with the
// variable [Search]), what to do with the address ("Action") and the search that decides for
// which files the link is offered ("Filter"). CLinkManager holds the links of the current
// library, read from its "links.xml"; every user makes its own manager.
// "links.xml": the XML declaration and CR LF, the root "Links" with "Version" "1.1", then each
// link's "Link" element of version 1.1 (start tag followed by CR LF) with one "Item" per
// property.
// Rulings:
// - Only http and https addresses are opened, in the program or in the browser: a link whose
//   address has another scheme (a file, a program, a script) opens nothing and RunLink
//   returns 0.
// - Save reports a failed write.
// Thread: the UI thread.

#include <functional>
#include <vector>

#include "core/PropertyObject.h"
#include "core/WString.h"

class CHVViewInfo;
class CMediaInfoArray;

inline constexpr char16_t kLinksFileName[] = u"links.xml";
// Posted by the link editor after it saved the file.
inline constexpr int HVC_NOTIFY_LINKS_CHANGED = 34078;

enum ELinkAction : int {
    eLinkOpenInside = 0,
    eLinkOpenExternal = 1,
    eLinkOpenNewTab = 2,
};

// "Open inside program", "Open in external browser", "Open in new tab"; empty for others.
CWString GetLinkActionText(int nAction);
// True for an http or https address.
bool IsWebAddress(const CWString& strAddress);

class CLink : public CPropertyObject {
public:
    CLink(const CWString& strBaseUrl = CWString(), const CWString& strSearchUrl = CWString(),
          const CWString& strName = CWString(), const CWString& strFilter = CWString());

    CWString GetBaseUrl() const { return GetString(u"Base URL"); }
    CWString GetSearchUrl() const { return GetString(u"Search URL"); }
    CWString GetFilter() const { return GetString(u"Filter"); }
    CWString GetName() const { return GetString(u"Name"); }
    int GetAction() const { return GetInt(u"Action"); }

    CWString ToXmlText() const;
    // Replaces the properties by those of a "Link" element of version 1.1; true when it held
    // at least one.
    bool FromXmlText(const CWString& strText);
};

// Owns its links, in order.
class CLinkArray : public CPropertyObjectArray {
public:
    CLink* GetLink(int nIndex) const { return static_cast<CLink*>(GetAt(nIndex)); }
};

class CLinkManager {
public:
    // Reads "links.xml" of the current library (the defaults when it cannot).
    CLinkManager();

    CLinkArray& GetLinks() { return m_aLinks; }
    const CLinkArray& GetLinks() const { return m_aLinks; }

    int Load();
    // False when the file could not be written.
    bool Save() const;
    int LoadFromText(const CWString& strText);
    CWString SaveToText() const;
    int ResetToDefaults();
    // The path of the current library's "links.xml"; empty without a library.
    static CWString GetLinksFilePath();

    // The indices of the links whose filter matches at least one of the files; each distinct
    // filter (ignoring case) is searched once.
    void GetLinksForFiles(const CMediaInfoArray& files, std::vector<int>& anIndices) const;
    // The address of the link for the files' current entry (the first without one).
    static CWString GetLinkAddress(const CLink& link, const CMediaInfoArray& files);
    int RunLink(const CLink& link, const CMediaInfoArray& files, int nNewTab) const;

private:
    CLinkArray m_aLinks;
};

// The view header's links and the file lists' link menu know the links table by this name.
using CWebLinks = CLinkManager;

// Shows a link's page inside the program (in a new tab when asked); tests record it.
// Empty: the active view tab.
using FShowLinkView = std::function<bool(CHVViewInfo& viewInfo, bool bNewTab)>;
void SetLinkViewShower(FShowLinkView fnShow);
