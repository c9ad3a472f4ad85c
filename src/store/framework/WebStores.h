#pragma once
// The web stores: sites shown in the store view's browser. WebStore gives each its icon and
// start page (product texts 35 to 38) and turns off what needs a catalog service. AmzStore
// turns the retailer's "full.mp3" addresses into downloads; AudibleStore takes the audiobook
// service's download manifests ("application/aa-dhelper"), downloads the titles into
// "<audiobook folder>/<Comment>/" and offers the service's search pages; AudioLunchboxStore
// offers search pages and a "Purchased Music" playlist; "CD Baby" is a plain WebStore.
// Hosts are settings under "Properties" named "<store> - Host" (and "Audible - Download Host"
// for the title-assembly service), with the public sites as defaults.
// Thread: the UI thread.

#include "media/download/DownloadFile.h"
#include "store/framework/Store.h"

class WebStore : public VXStore {
public:
    WebStore(IStoreHost* pHost, const CWString& strName);

    int RunQuery(VXStoreQuery&, CMediaInfoArray&) override { return 1; }
    int FillPageRecord(int, const CWString&, CMediaFile*) override { return 0; }
    int EmptyCart() override { return 1; }
    int Purchase(CMediaFile*, const VXStoreAsset&) override { return 1; }
    CWString GetImageURL(CWString& strOut, int, const CWString&) override;
    int QueueDownloads(CMediaInfoArray&, const VXStoreAsset&, int, int) override { return 1; }
    bool GetFileType(CMediaFile*, CWString&, CWString&, CWString&) override { return false; }
    int OnBeforeNavigate(const CWString&, const CWString&, CWString&) override { return 0; }
    // The start address.
    void RenderPage(CWString& strOut) override { strOut = GetString(u"VXStore: Simple Web Store URL"); }

protected:
    // The store's site ("<store> - Host"), without a trailing "/".
    CWString GetSiteHost(const CWString& strDefault) const;
    // A new record of the current library for a download: temporary until the file is in.
    CMediaFile* CreateDownloadRecord(const CWString& strFileType, const CWString& strAddress);
};

class AmzStore final : public WebStore {
public:
    explicit AmzStore(IStoreHost* pHost);

    int OnBeforeNavigate(const CWString& strUrl, const CWString& strTarget, CWString& strNewUrl) override;
    int QueueDownloads(CMediaInfoArray& aFiles, const VXStoreAsset& asset, int nWord1, int nWord2) override;
};

class AudibleStore final : public WebStore {
public:
    explicit AudibleStore(IStoreHost* pHost);

    // The program becomes the desktop's handler of the service's manifests, once.
    void Initialize() override;
    bool HandleMimeText(const CWString& strText) override;
    int QueueDownloads(CMediaInfoArray& aFiles, const VXStoreAsset& asset, int nWord1, int nWord2) override;
    void GetServiceListXml(CWString& strOut) override;
    // Registers the manifest type unless it is ours already; the registration outlives the
    // store pages, so closing one (bRegister false) leaves it.
    int RegisterFileAssociations(bool bRegister) override;
    bool FillAccountMenu(CWString& strTitle, std::vector<VXStoreMenuItem>& aItems) override;
    // 1007 lets the user choose the audiobook folder (0); 1010 and 1011 activate and deactivate
    // this computer for the service through command 30020 (0); any other command is not the
    // store's (1).
    int HandleAccountCommand(const VXStoreMenuItem& item) override;
    // Keeps a chosen audiobook folder (with a trailing "/"); a folder that cannot be created or
    // written is refused with a message and the old setting stays. False when refused.
    static bool SetAudibleDownloadFolder(const CWString& strFolder);

    // 1 when the manifest's title was queued.
    int StartAudibleDownload(const CWString& strManifest);
};

class AudioLunchboxStore final : public WebStore {
public:
    explicit AudioLunchboxStore(IStoreHost* pHost);

    void GetServiceListXml(CWString& strOut) override;
};

// The audiobook download folder the user chose ("DownloadBasePath" of "Stores\Audible"), taken
// over once from the older plug-in's key; empty when none was chosen.
CWString GetAudibleDownloadFolder();

// An audiobook title: it lands in "<audiobook folder>/<Comment>/<Name>.aa".
class AudibleDownloadFile final : public IDownloadFile {
public:
    using IDownloadFile::IDownloadFile;
    bool IsPurchase() const override { return true; }
    void PrepareTempFilename() override;
    bool IsValid() override { return false; }
    int Finalize(int nFlag) override;
    // "<folder>/" where titles go: the chosen folder, else the recorded audio folder's "Audible/".
    CWString GetDownloadBaseFolder();
};

// A retailer MP3: downloaded under a temporary "AmazonDownload" name, then moved into the
// recorded audio folder's "Amazon/".
class AmzDownloadFile final : public IDownloadFile {
public:
    using IDownloadFile::IDownloadFile;
    bool IsPurchase() const override { return true; }
    void PrepareTempFilename() override;
    int PostProcess(bool bSuccess) override;
    bool IsValid() override { return false; }
    int Finalize(int nFlag) override;
};

// The retailer's MP3 downloader's settings: "<data folder>Amazon/MP3 Downloader/Settings.xml".
CWString GetAmazonDownloaderSettingsPath();
// Points the downloader's settings at the recorded audio folder's "Amazon/" and watches that
// folder, once and again when the folder changes ("AmazonConfigured", "AmazonBasePath").
void ConfigureAmazonDownloader();

// Registers the web stores with the store manager.
void RegisterWebStores();

// A path part from outside: one safe name, never "." or ".."; the fallback when nothing is left.
CWString SafeName(const CWString& strName, const char16_t* pszFallback);
// A store's downloaded file becomes an ordinary audio record of the library.
void MakeLibraryRecord(CMediaFile& record, const CWString& strStore, const CWString& strTarget);
