#pragma once
// CFileListMenuSection: the whole context menu of a file list: play and send-to choices, the
// image commands, properties, rename and delete, the edit commands, the stack commands and
// the send-to destinations, then the list's own commands, over the list's selection copied when
// the menu is made.
// CTreeItemMenuSection: the context menu of a navigation-tree item, which its view
// information fills; several selected items get only an explanation.
// Thread: the UI thread.

#include <vector>

#include "library/filelists/MediaInfoArray.h"
#include "ui/main/menus/MenuSection.h"

class CHVViewInfo;
class CZNFileListCtrl;

// Item identifiers of the file-list section's own items.
inline constexpr int kFileListItemShare = 4;
inline constexpr int kFileListItemPlayStack = 1492;

class CFileListMenuSection final : public VXCommandHandler {
public:
    // The selection is taken now, with the right-clicked row as the current entry.
    explicit CFileListMenuSection(CZNFileListCtrl* pOwner);
    // Over files given by the caller (no owner's answers: not playing now, no stacks).
    CFileListMenuSection(CZNFileListCtrl* pOwner, const CMediaInfoArray& files);

    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;
    int Execute(VXMenuResult& chosen, CHVMenu& menu) override;

    const CMediaInfoArray& GetFiles() const { return m_files; }

private:
    void AddImageItems(VXMenuLevel* pPopup, CHVMenu& menu);
    void AddStacks(VXMenuLevel* pPopup, CHVMenu& menu);
    // The owner list's own commands (a podcast's download, Playing Now's import) after the rest.
    void AddOwnerItems(VXMenuLevel* pPopup, CHVMenu& menu);

    CZNFileListCtrl* m_pOwner = nullptr;
    CMediaInfoArray m_files;
};

class CTreeItemMenuSection final : public VXCommandHandler {
public:
    explicit CTreeItemMenuSection(std::vector<CHVViewInfo*> apSelected) : m_apSelected(std::move(apSelected)) {}
    int Fill(VXMenuLevel* pPopup, CHVMenu& menu) override;

private:
    std::vector<CHVViewInfo*> m_apSelected;
};

// Whether every file's "File Type" is a JPEG type (stops at the first other one).
bool AreAllJpegFiles(const CMediaInfoArray& files);
// Whether a video file of the list names a DVD (stops at the first one).
bool HasDvdVideo(const CMediaInfoArray& files);
