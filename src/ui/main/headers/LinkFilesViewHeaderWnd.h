#pragma once
// CLinkFilesViewHeaderWnd: the compact header of the web-page places (start page, FindCD,
// artist information, links, web media): no description; its title follows the page's title
// (the web view tells it each change), and it keeps its own copy of the place's "Link Files".
// InstallLinkFilesHeader hands the view informations its maker (start-up).
// Thread: the UI thread.

#include <memory>

#include "library/filelists/MediaInfoArray.h"
#include "ui/main/headers/ViewHeaderWnd.h"

class CLinkFilesViewHeaderWnd : public CViewHeaderWnd {
public:
    const char* GetTypeName() const override { return "CLinkFilesViewHeaderWnd"; }
    // Null files: no link files. Null when the window failed.
    static std::unique_ptr<CLinkFilesViewHeaderWnd> Create(CHVViewInfo& viewInfo, const VXWndRef& refParent,
                                                           const CMediaInfoArray* pFiles);

    // An empty text changes nothing; a tree path "a\b\c" becomes "a: c".
    int SetTitleText(const CWString& strText) override;
    int InternalUpdateUI(int nFlag) override;
    const CWString& GetTitleText() const { return m_strTitle; }
    const CMediaInfoArray& GetLinkFiles() const { return m_linkFiles; }
    bool CollectLinkFiles(CMediaInfoArray& files) override;

    // What SetTitleText keeps of a title.
    static CWString ShortenTitle(const CWString& strText);

private:
    CWString m_strTitle;
    CMediaInfoArray m_linkFiles;
};

void InstallLinkFilesHeader();
