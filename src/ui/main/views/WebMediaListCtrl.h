#pragma once
// CWebMediaListCtrl: the list of the web-media view: the files of its place (a stored web-media
// search) in the column preset of the place's media type, which the place's display name
// names ("Audio", "Image", "Video", tested in that order; otherwise "Default"). Its file menu
// offers the episode download command.
// Thread: the UI thread.

#include "ui/framework/filelist/FileListCtrl.h"
#include "ui/framework/speciallists/SpecialListServices.h"

class CHVViewInfo;

class CWebMediaListCtrl : public CZNFileListCtrl, public IFileMenuHook {
public:
    explicit CWebMediaListCtrl(HVDB* pLibrary) : CZNFileListCtrl(pLibrary) {}
    const char* GetTypeName() const override { return "CWebMediaListCtrl"; }

    // The place (not owned); its column preset is applied.
    void SetPlace(CHVViewInfo* pPlace);
    CHVViewInfo* GetPlace() const { return m_pPlace; }
    // Empties the list and fills it with the place's files.
    void Reload();
    void LoadFiles(int nValue) override;
    int AddFileMenuItems(IFileMenuSection& menu, const CMediaInfoArray& files, bool bSeparator) override;

    // "Media Type: Audio", "Media Type: Image", "Media Type: Video" or "Default".
    static CWString ChooseColumnPreset(const CWString& strDisplayName);

private:
    CHVViewInfo* m_pPlace = nullptr;
};
