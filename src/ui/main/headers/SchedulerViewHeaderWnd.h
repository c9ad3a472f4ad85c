#pragma once
// CSchedulerViewHeaderWnd: the header of the scheduler's place. Its buttons pause or resume
// the scheduler ("Pause" / "Unpause", relabelled at once) and add, delete or edit a task in
// the scheduler's view when that view is the active tab's; its text is the place's tooltip.
// Thread: the UI thread.

#include <vector>

#include "ui/main/headers/ViewHeaderWnd.h"

class CSkinButtonItem;

// What the scheduler's view offers its header.
class IHVSchedulerTasks {
public:
    virtual ~IHVSchedulerTasks() = default;
    virtual void AddTask() = 0;
    virtual void DeleteSelectedTask() = 0;
    virtual void EditSelectedTask() = 0;
};

class CSchedulerViewHeaderWnd final : public CViewHeaderWnd {
public:
    CSchedulerViewHeaderWnd();
    const char* GetTypeName() const override { return "CSchedulerViewHeaderWnd"; }
    int InternalUpdateUI(int nFlag) override;
    int GetButtons(std::vector<VXSkinItem*>& apLeft, std::vector<VXSkinItem*>& apRight) override;
    CWString GetDefaultImage() override { return u"image:ViewHeaderScheduler"; }
    void OnItemClicked(int nIndex, VXSkinItem* pItem) override;

    CSkinButtonItem* GetPauseButton() const { return m_pPause; }
    CSkinButtonItem* GetAddButton() const { return m_pAdd; }

private:
    void RunOnTasks(void (IHVSchedulerTasks::*pfnAction)());

    CSkinButtonItem* m_pPause = nullptr;
    CSkinButtonItem* m_pAdd = nullptr;
    CSkinButtonItem* m_pDelete = nullptr;
    CSkinButtonItem* m_pEdit = nullptr;
};

// Makes the scheduler's place get this header (start-up, after InstallViewHeaderMakers).
void InstallSchedulerViewHeader();
