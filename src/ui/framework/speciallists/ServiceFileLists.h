#pragma once
// The file lists of three service views: downloads (files being downloaded, with their status,
// a Cancel menu and Internet addresses dropped on it queued as downloads), conversions (files
// queued for conversion, with their status and a Remove menu while nothing converts) and
// suggestions (tracks an online retailer suggests, with link columns to its pages and a
// Delete menu that removes them from the library only). Each loads synchronously from its
// view; the queues, the store and the application's downloads are reached through the
// special-list services.
// Thread: the UI thread.

#include "ui/framework/speciallists/ViewFileListCtrl.h"

// Commands the service lists reload on.
inline constexpr int kDownloadsChangedCommand = 34033;
inline constexpr int kDownloadsStatusCommand = 34034;
inline constexpr int kSuggestionsChangedCommand = 34077;
inline constexpr int kServiceListStatusWidth = 160;

// What the three lists share: the synchronous load (with a status column when the list has
// one) and the context menu of one item over the selected files.
class CZNServiceFileListCtrl : public CZNViewFileListCtrl {
public:
    explicit CZNServiceFileListCtrl(HVDB* pLibrary) : CZNViewFileListCtrl(pLibrary) {}

    void LoadFiles(int nValue) override;
    int ShowMenuAt(POINT ptScreen) override;

protected:
    // The field of the status column; empty: none.
    virtual CWString GetStatusField() const { return {}; }
    // The menu item's text (untranslated); empty: no menu now.
    virtual CWString GetMenuText() = 0;
    // The item was chosen for the files (collected when the menu opened).
    virtual void OnMenuItemChosen(const CMediaInfoArray& files) = 0;
};

class CZNDownloadFileListCtrl : public CZNServiceFileListCtrl {
public:
    using CZNServiceFileListCtrl::CZNServiceFileListCtrl;
    const char* GetTypeName() const override { return "CZNDownloadFileListCtrl"; }

    int OnCommand(int nCommand, LPARAM nArgument) override;
    DWORD DecideDrop(IDataObject* pData, DWORD nKeys, POINT ptClient, int& nRow) override;
    HRESULT DropData(IDataObject* pData, DWORD nKeys, POINT ptClient, DWORD nEffect) override;

    // Whether a dropped file names something to download rather than a local file: no
    // "Filename", a volume-number path, an address with "://" or a television recording.
    static bool IsDownloadSource(CMediaFile* pFile);

protected:
    CWString GetStatusField() const override { return u"Download Status (!$#@)"; }
    CWString GetMenuText() override { return u"Cancel"; }
    void OnMenuItemChosen(const CMediaInfoArray& files) override;
};

class CZNConvertFileListCtrl : public CZNServiceFileListCtrl {
public:
    using CZNServiceFileListCtrl::CZNServiceFileListCtrl;
    const char* GetTypeName() const override { return "CZNConvertFileListCtrl"; }

    int DeleteSelected() override;

protected:
    CWString GetStatusField() const override { return u"Convert Status (!$#@)"; }
    // Only while the queue converts nothing, so its list never changes under a conversion.
    CWString GetMenuText() override;
    void OnMenuItemChosen(const CMediaInfoArray& files) override;
};

class CZNSuggestionFileListCtrl : public CZNServiceFileListCtrl {
public:
    using CZNServiceFileListCtrl::CZNServiceFileListCtrl;
    const char* GetTypeName() const override { return "CZNSuggestionFileListCtrl"; }

    int OnCommand(int nCommand, LPARAM nArgument) override;
    // The link, name, artist, album, rating and genre columns, whatever the view's are.
    int GetSourceColumns(CFileColumnArray& columns) override;

protected:
    CWString GetMenuText() override { return u"Delete"; }
    void OnMenuItemChosen(const CMediaInfoArray& files) override;
};
