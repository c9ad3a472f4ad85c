#pragma once
// CHVLibraryViewInfo: the view information of one place in a library view scheme (kind 2): a
// scheme, a sub-scheme or a category value inside one (Audio, its Album category, one album).
// It holds the browser path from the view-scheme root to the place and answers for it: name
// and icon (by the scheme's "Image Type"), the library view, the files in the place's sort,
// view-state keys and defaults, drops of schemes (copy or move) and of files (tag them with
// the place's category values), renaming, deleting, its menu and where the tree goes when a
// scheme may not be selected itself.
// Text form: the base form, then the number of the path's item names, each name, the icon.
// Rulings:
// - It sits here, above the hand-over payload and the menus it uses, and joins the factory
//   through InstallLibraryViewInfo.
// - The built-in top-level schemes are the media-type schemes (Audio, Images, Video,
//   Documents) below the first scheme, indices 0 to 3.
// - A scheme can be edited unless it is the first scheme of the database.
// - A scheme is never moved or copied under itself or one of its own children.
// - Dropped files' values are confirmed before the files of a drop from another program are
//   read, so a cancel takes nothing into the library.
// Thread: the UI thread.

#include <memory>
#include <vector>

#include "core/WString.h"
#include "core/WStringArray.h"
#include "ui/main/viewinfo/HVViewInfo.h"

class CBrowserCategory;
class CBrowserPath;
class CBrowserScheme;
template <typename T>
class CRefPtr;

// The "Columns" preset of an image type.
CWString GetImageTypeColumnPreset(int nImageType);
// The icon name of an image type.
CWString GetImageTypeIconName(int nImageType);

class CHVLibraryViewInfo : public CHVViewInfo {
public:
    // An empty place (the text form fills it).
    CHVLibraryViewInfo();
    // The place of the scheme node.
    explicit CHVLibraryViewInfo(int nSchemeID);
    CHVLibraryViewInfo(const CBrowserPath& path, const CWString& strIconName);
    ~CHVLibraryViewInfo() override;

    CBrowserPath& GetBrowserPath() const { return *m_spPath; }
    int GetDepth() const;
    // The scheme node's "Image Type" (default 0); -1 without a node.
    int GetImageType() const;
    // The path ends at the built-in top-level scheme of that index (-1: any of them).
    bool IsBuiltInTopScheme(int nIndex) const;
    // 0: the path is the library root; 1: a built-in top-level scheme.
    bool IsLibraryRootOrBuiltIn(int nFlag) const;
    bool EndsAtScheme() const;
    bool EndsAtValue() const;
    // The media mode of the built-in top-level scheme the path goes through (0 when none).
    int GetTopMediaMode() const;

    CWString GetDisplayName() const override;
    CWString GetSmallIconImageName() const override { return m_strIconName; }
    CWString GetTooltip() const override;
    std::unique_ptr<CHVViewContent> CreateView(const VXWndRef& refParent, intptr_t nParam) override;
    std::unique_ptr<CHVViewInfo> Clone() const override;
    void SaveExtraText(CWString& strOut) const override;

    int GetFiles(CMediaInfoArray& files, const CSortInfo* pSort, int nMode) override;
    int GetViewStateKey(CHVViewStateKeyChain& aChain) const override;
    int GetChildViewStateKeys(CHVViewStateKeyChain& aChain) const override;
    CWString GetViewStateDefault(const CWString& strType, const CWString& strName) const override;

    int GetDropChoices(CTransferData& data) override;
    // A drop of files asks to confirm the values they get before they are read.
    int ConfirmDrop(CTransferData& data) override;
    int Drop(CTransferData& data) override;
    int CanDrag() const override { return 1; }
    int CanRename() const override;
    int IsCategoryValue() const override { return EndsAtValue() ? 1 : 0; }
    int Rename(const CWString& strName) override;
    int RefreshTreeAfterRename() const override { return 1; }
    int CanDelete() const override;
    int Delete() override;
    int HasMenu(int /*nMode*/) const override { return 1; }
    int FillMenu(CHVMenu& menu, VXMenuLevel* pParent, int nMode, const VXWndRef& refWindow) override;
    int AllowsTreeSelection(int nFlag) const override;
    std::unique_ptr<CHVViewInfo> GetSelectionTarget(int nCode) override;
    int IsValid() const override;

protected:
    void LoadExtraText(const CWString& strText, int& nPos) override;

private:
    CRefPtr<CBrowserScheme> GetSchemeNode() const;
    // The scheme dragged onto this scheme (a move or copy of it); null for any other drop.
    CHVLibraryViewInfo* DraggedScheme(const CTransferData& data) const;
    // Whether the drop brings files this place may give its values (the edition allows it).
    bool TakesDroppedFiles(CTransferData& data) const;
    // Each category level of the path with its field and value.
    void CollectDropValues(std::vector<CBrowserCategory*>& apCategories, CWStringArray& aFields,
                           CWStringArray& aValues) const;
    int DropScheme(CTransferData& data, CHVLibraryViewInfo& dragged);
    int DropFiles(CTransferData& data);
    int GetSchemeInt(const char16_t* pszName, int nDefault) const;

    std::unique_ptr<CBrowserPath> m_spPath;
    CWString m_strIconName;
};

// Registers the library kind with the view-info factory.
void InstallLibraryViewInfo();
