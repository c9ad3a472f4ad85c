#pragma once
// The context menus of the burner's and the device's start pages.
// CBurnMenuSection: burn settings, details and burn, the disc operations of the drive's writer
// entry, the naming templates of data discs and help. CHandheldPageMenuSection: details,
// clear list or recheck sync, options and transfer. The writer entry belongs to the burner
// manager, which installs its lookup; without an entry the writer's items are greyed.
// Thread: the UI thread.

#include <functional>

#include "core/WString.h"
#include "ui/main/menus/MenuSection.h"

class CActionWindowPageStartBurner;
class CActionWindowPageStartHH;

// A drive's CD writer entry as the burn menu uses it.
class IBurnWriterEntry {
public:
    virtual ~IBurnWriterEntry() = default;
    // 0 an audio CD, 1 the transcoded data format, other values further data formats.
    virtual int GetDiscFormat() = 0;
    virtual bool IsDiscErasable() = 0;
    virtual CWString GetFolderTemplate() = 0;
    virtual void SetFolderTemplate(const CWString& strTemplate) = 0;
    virtual CWString GetFileTemplate() = 0;
    virtual void SetFileTemplate(const CWString& strTemplate) = 0;
    // Names the queued files by the templates; a custom choice asks for its template first.
    // false when the user cancelled.
    virtual bool ApplyNaming(bool bCustomFolder, bool bCustom) = 0;
    virtual void ShowOptions() = 0;
    virtual void EraseDisc() = 0;
    virtual void CloseDisc() = 0;
    virtual void CreateDiscLabels() = 0;
    virtual void EditCDText() = 0;
    virtual void SaveFolderStructure() = 0;
    virtual void LoadFolderStructure() = 0;
    virtual void ClearList() = 0;
};

using FBurnWriterLookup = std::function<IBurnWriterEntry*(const CWString& strDrive)>;
// An empty function takes the lookup away.
void SetBurnWriterLookup(FBurnWriterLookup fnLookup);
// The writer entry of the drive; null without a lookup or a writer.
IBurnWriterEntry* FindBurnWriter(const CWString& strDrive);

inline constexpr const char16_t* kCDWriterSettings = u"CD Writer";

enum EBurnMenuId {
    eBurnMenuSettings = 1000,
    eBurnMenuErase = 1001,
    eBurnMenuLabels = 1002,
    eBurnMenuFolderFirst = 1003,
    eBurnMenuFolderCustom = 1010,
    eBurnMenuFileFirst = 1011,
    eBurnMenuFileCustom = 1015,
    eBurnMenuHelp = 1016,
    eBurnMenuCDText = 1017,
    eBurnMenuSaveStructure = 1018,
    eBurnMenuLoadStructure = 1019,
    eBurnMenuCloseDisc = 1020,
    eBurnMenuClearList = 1021,
    eBurnMenuDetails = 1022,
    eBurnMenuBurn = 1023,
    eBurnMenuTranscoding = 1024,
};

class CBurnMenuSection final : public VXCommandHandler {
public:
    CBurnMenuSection(CActionWindowPageStartBurner& page, bool bDetails);

    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    void FillNaming(VXMenuLevel* pPopup);
    void ChooseNaming(int nId);

    CActionWindowPageStartBurner& m_page;
    bool m_bDetails;
    IBurnWriterEntry* m_pWriter;
};

enum EHandheldMenuId {
    eHandheldMenuDetails = 1000,
    eHandheldMenuClearList = 1001,
    eHandheldMenuRecheckSync = 1002,
    eHandheldMenuOptions = 2000,
    eHandheldMenuTransfer = 3000,
};

class CHandheldPageMenuSection final : public VXCommandHandler {
public:
    explicit CHandheldPageMenuSection(CActionWindowPageStartHH& page) : m_page(page) {}

    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

private:
    CActionWindowPageStartHH& m_page;
};
