#pragma once
// VXContainerWnd: the base of kit windows that hold controls (dialogs, popups, panels). It
// keeps its children, windows and windowless items, in one ordered list and owns them: the
// items and the kit objects of child windows are deleted when removed or when its window
// goes away. It paints its items over its background, moves the focus between its tab stops
// with Tab and the arrow keys, keeps its children's values after its window is destroyed so
// a dialog's caller can read them, and holds the fonts of its headings.
//
// Labels can be attached to a control on one of five sides (AttachChild); the layout then
// treats the control and its labels as one unit, and the side-2 labels of consecutive rows
// share one column width until a side-3 label starts a new column.
//
// The factories (AddButton ... AddPropertyList) make the kit's controls, which rank above this
// folder: they are built with the lists of the kit (lists/ContainerFactories.cpp), so only
// code that links the kit's lists calls them, as every window above the kit does.
//
// Rulings:
// - A side-2 or side-3 label whose column width was not equalised yet measures and places
//   at its own ideal width.
// Thread: the UI thread.

#include <unordered_map>
#include <vector>

#include "ui/framework/SkinWnd.h"

class CVXImage;
class VXListEditorHandler;
class VXSkinItem;

// Sides of an attached child within its anchor's rectangle.
inline constexpr int kVXAttachTop = 0;
inline constexpr int kVXAttachLeft = 1;
inline constexpr int kVXAttachColumn = 2;
inline constexpr int kVXAttachNewColumn = 3;
inline constexpr int kVXAttachRight = 4;

struct SVXAttachment {
    VXWndRef attached;
    int side = kVXAttachTop;
    int columnWidth = -1;
};

class VXContainerWnd : public VXSkinWnd {
public:
    static constexpr int c_nFirstChildId = 20000;

    VXContainerWnd();
    ~VXContainerWnd() override;

    const char* GetTypeName() const override { return "VXContainerWnd"; }
    bool PreTranslateMessage(MSG* pMsg) override;
    bool PaintContent(VXDrawContext& dc, const VXRect& rcClient, VXPoint ptCursor) override;
    // The layout follows the attachments.
    int GetChildIdealHeight(const VXWndRef& refChild, int nWidth) override;
    int GetChildIdealWidth(const VXWndRef& refChild) override;
    void MoveChild(const VXWndRef& refChild, const VXRect& rc) override;
    void LayoutChildren(VXLayoutRect& area) override;

    // 1 when the item was in the list (and is deleted now), else 0.
    virtual int RemoveItemChild(VXSkinItem* pItem);
    virtual void PaintItems(VXDrawContext& dc, VXPoint ptCursor);

    // The container owns what the reference points to from now on (items, kit objects).
    void AddChild(const VXWndRef& ref);
    int FindChild(const VXWndRef& ref) const;
    int GetChildCount() const { return children.GetCount(); }
    VXWndRef GetChildRef(int nIndex) const { return children.GetAt(nIndex); }
    VXSkinItem* GetChildItem(int nIndex) const;
    // The topmost visible item under the point; later entries lie on top.
    VXSkinItem* ItemAtPoint(VXPoint pt) const;
    int ResetItemRects();
    // A live kit child's value, else the one saved when the window was destroyed.
    CWString GetChildValueText(const VXWndRef& ref) const;
    int GetChildValueInt(const VXWndRef& ref) const;
    int SaveChildValues();
    // The control id for a new child window: from nextChildId on, the first id that no child
    // window has yet; nextChildId passes it.
    int NextFreeChildId();

    // ---- Attachments
    void AttachChild(const VXWndRef& refAnchor, const VXWndRef& refAttached, int nSide);
    // The anchor's nIndex-th attached child; a reference to no window when there is none.
    VXWndRef GetAttached(const VXWndRef& refAnchor, int nIndex) const;
    const std::vector<SVXAttachment>* GetAttachments(const VXWndRef& refAnchor) const;
    // Side-2 labels of consecutive rows get the widest one's width; side 3 starts anew.
    void EqualizeAttachedWidths();

    // ---- Windowless items by their place in the child list
    const VXRect& GetItemRect(int nIndex) const;
    void SetItemText(int nIndex, const char16_t* pszProperty, const CWString& strText);
    void SetItemInt(int nIndex, const char16_t* pszProperty, int nValue);
    // The text property of the child at place 1 when it is an item, else the default.
    void GetSecondItemText(CWString& strText, const char16_t* pszProperty, const CWString& strDefault) const;
    void RemoveItems(VXSkinItem* const* ppItems, int nCount);
    void HideAllChildren();

    // Picture items (SkinItems.h) added to the child list: from a file, or from the data files
    // for an "image:" name; showing the caller's image, which must outlive the item; and of a
    // skin section and item.
    VXWndRef AddImageFromFile(const CWString& strName, int nDrawMode, bool bClickable);
    VXWndRef AddImageFromObject(const CVXImage* pImage);
    VXWndRef AddImagePair(const CWString& strSection, const CWString& strItem);

    // ---- Factories (built with the kit's lists, see above). Each makes the control as a
    // child with the next free id at an empty rectangle, hands it to the child list and
    // returns its reference (a reference to no window when the window could not be made).
    VXWndRef AddButton(const CWString& strText);
    VXWndRef AddRadioButton(const CWString& strText);
    VXWndRef AddUpDown(int nDirection);
    VXWndRef AddCheckbox(const CWString& strText, int nCheck);
    VXWndRef AddGroupBox(const CWString& strCaption);
    VXWndRef AddStdComboBox();
    VXWndRef AddComboBox(bool bDropListOnly);
    // A drop list whose list shows check boxes and whose selection holds several entries.
    VXWndRef AddMultiSelectComboBox();
    VXWndRef AddStatic(const CWString& strText, bool bCentreH, bool bSunken, bool bSeparatorLine);
    VXWndRef AddLabel(const CWString& strText);
    VXWndRef AddLabelFlagged(const CWString& strText);
    VXWndRef AddFramedLabel(const CWString& strText);
    VXWndRef AddEmptyStatic();
    VXWndRef AddHeading(const CWString& strText, bool bSeparatorLine);
    VXWndRef AddHeadingLabel(const CWString& strText);
    VXWndRef AddHyperlink(const CWString& strText, const CWString& strAddress);
    VXWndRef AddCommandLink(const CWString& strText);
    VXWndRef AddStdEdit(const CWString& strText, bool bReadOnly, bool bPassword, bool bDigitsOnly);
    VXWndRef AddEdit(const CWString& strText);
    VXWndRef AddTrackbar(bool bVertical, int nMinimum, int nMaximum, int nPosition);
    VXWndRef AddProgressBar(int nMinimum, int nMaximum);
    VXWndRef AddBrowseControl(const CWString& strPath, int nMode, const CWString& strFilter);
    // A kit list control in report mode without header: its one column (no title) spans it.
    VXWndRef AddListCtrl();
    // A list editor over the host's handler (not owned), and a property list.
    VXWndRef AddListEditor(VXListEditorHandler* pHandler);
    VXWndRef AddPropertyList();
    VXWndRef AddHeadingRow(const CWString& strText, VXLayoutRect& area);
    VXWndRef AddLabelRow(const CWString& strText, VXLayoutRect& area);
    VXWndRef AddLabelAt(const CWString& strText, VXLayoutRect& area, int nLabelColumnWidth, const VXWndRef& refControl);
    VXWndRef AddAttachedLabel(const CWString& strText, const VXWndRef& refAnchor, int nSide);
    VXWndRef AddAttachedLabelSide0(const CWString& strText, const VXWndRef& refAnchor);
    VXWndRef AddAttachedLabelSide1(const CWString& strText, const VXWndRef& refAnchor);
    // Side 3 with bNewGroup, else 2.
    VXWndRef AddColumnLabel(const CWString& strText, const VXWndRef& refAnchor, bool bNewGroup);
    // Owned fonts of headings (the default font at 175 % weight) and heading labels (at 90 %
    // size), made by the font service on first use; from the window font without it.
    HFONT GetHeadingFont();
    HFONT GetHeadingLabelFont();

    bool keyboardNavigation = false;

protected:
    void OnDestroy() override;

    VXWndRefArray children;
    int nextChildId = c_nFirstChildId;
    std::unordered_map<HWND, CWString> savedValues;
    CGdiObjectHolder headingFont;
    CGdiObjectHolder headingLabelFont;
    VXWndRefMap<std::vector<SVXAttachment>> attachments{EOwnership::Owned};

private:
    // The attached child's width in its column: the equalised width, else its own.
    int ColumnWidthOf(const SVXAttachment& entry);
    // Creates nothing; adopts a made child (or its window-less reference) into the list.
    VXWndRef AdoptChild(VXBasicWnd* pChild, bool bCreated);
    static void DeleteOwned(const VXWndRef& ref);
    void DeleteChildren();
};

// The cursor in the window's client coordinates; (0, 0) without a handle.
VXPoint GetCursorClientPos(const VXBasicWnd* pWnd);
