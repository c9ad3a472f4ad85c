#pragma once
// VXRadioGroup: the radio buttons of one choice in a dialog (an object the dialog keeps, not
// a window). Each choice has a button, an optional description label under it and a value
// text. The container owns the windows; the group only refers to them.
// Thread: the UI thread.

#include <vector>

#include "core/WString.h"
#include "ui/framework/MessageWnd.h"

class VXContainerWnd;
class VXLayoutRect;

// How a group makes its controls in its container. The default makes a kit radio button
// with the container's next child id and a label in the container's heading-label font, and
// hands both to the container.
class IVXRadioGroupFactory {
public:
    virtual ~IVXRadioGroupFactory() = default;
    virtual VXWndRef AddRadioButton(VXContainerWnd& container, const CWString& strText) = 0;
    virtual VXWndRef AddHeadingLabel(VXContainerWnd& container, const CWString& strText) = 0;
};

class VXRadioGroup {
public:
    // The factory (null: the default) must outlive the group.
    explicit VXRadioGroup(VXContainerWnd* pContainer, IVXRadioGroupFactory* pFactory = nullptr);

    // A new choice; the first button starts the dialog group (WS_GROUP). The button's
    // reference is returned and stored in refButton.
    VXWndRef AddChoice(VXWndRef& refButton, const CWString& strText, const CWString& strValue,
                       const CWString& strDescription);
    // The first checked button, -1 when none.
    int GetCheckedIndex() const;
    // Empty when none is checked.
    CWString GetCheckedValue() const;
    // Compared without case; -1 when no choice has the value.
    int FindValueIndex(const CWString& strValue) const;
    // An index outside the group unchecks every button.
    void SetCheckedIndex(int nIndex);
    void SetCheckedValue(const CWString& strValue);
    int GetMaxIdealWidth() const;
    // The button as a full-width row, its description indented by 20 pixels below it.
    void PlaceChoice(int nIndex, VXLayoutRect& layout);
    void SetCommandHandler(const VXMessageWnd::FHandler& fnHandler);
    int GetCount() const { return static_cast<int>(buttons.size()); }

    VXContainerWnd* container;
    std::vector<VXWndRef> buttons;
    // Parallel to buttons: the description label, or an empty reference.
    std::vector<VXWndRef> labels;
    std::vector<CWString> values;
    bool separatorLine = false;

private:
    IVXRadioGroupFactory* m_pFactory;
};

// The guide-load wizard knows its row of choices by this name.
using VXControlRowList = VXRadioGroup;

// Places the choice whose value is the number's decimal text (the first such, compared without
// case) as PlaceChoice does; nothing when no choice has it.
void PlaceNumberedChoice(VXRadioGroup& group, int nNumber, VXLayoutRect& layout);
