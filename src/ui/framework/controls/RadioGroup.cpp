/*
 * Keeps a set of radio buttons as three parallel lists, so that one index finds a choice's button,
 * its value and its optional description label. AddChoice fills the lists through a factory that
 * creates the controls in the container. The checked state isn't stored here but read from and
 * sent to the button windows. Lookups by value turn into an index first, with -1 for no match, and
 * the calls that check or place a choice build on that.
 */
#include "ui/framework/controls/RadioGroup.h"

#include <algorithm>

#include "core/NumberText.h"
#include "platform/controls/Button.h"
#include "platform/window/Message.h"
#include "platform/window/Window.h"
#include "ui/framework/ContainerWnd.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/controls/StaticText.h"
#include "ui/framework/LayoutRect.h"

namespace {

constexpr int kRadioGroupDescriptionIndent = 20;

class CRadioGroupDefaultFactory : public IVXRadioGroupFactory {
public:
    // The dialog group and the Tab order walk the siblings: new controls go last.
    static void KeepCreationOrder(HWND hWnd)
    {
        SetWindowPos(hWnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    }

    VXWndRef AddRadioButton(VXContainerWnd& container, const CWString& strText) override
    {
        auto* pButton = new VXRadioButton;
        const VXWndRef refContainer = VXWndRef::FromWnd(&container);
        // A button that can't be created is deleted here and an empty reference returned, which
        // AddChoice still records.
        if (!pButton->Create(strText, container.NextFreeChildId(), refContainer)) {
            delete pButton;
            return VXWndRef();
        }
        KeepCreationOrder(pButton->GetHwnd());
        const VXWndRef ref = VXWndRef::FromWnd(pButton);
        container.AddChild(ref);
        return ref;
    }
    VXWndRef AddHeadingLabel(VXContainerWnd& container, const CWString& strText) override
    {
        auto* pLabel = new VXStatic;
        if (!pLabel->Create(VXWndRef::FromWnd(&container), strText, container.NextFreeChildId())) {
            delete pLabel;
            return VXWndRef();
        }
        pLabel->SetFont(container.GetHeadingLabelFont(), false);
        KeepCreationOrder(pLabel->GetHwnd());
        const VXWndRef ref = VXWndRef::FromWnd(pLabel);
        container.AddChild(ref);
        return ref;
    }
};

IVXRadioGroupFactory& RadioGroupDefaultFactory()
{
    static CRadioGroupDefaultFactory s_factory;
    return s_factory;
}

} // namespace

VXRadioGroup::VXRadioGroup(VXContainerWnd* pContainer, IVXRadioGroupFactory* pFactory)
    : container(pContainer), m_pFactory(pFactory ? pFactory : &RadioGroupDefaultFactory())
{
}

VXWndRef VXRadioGroup::AddChoice(VXWndRef& refButton, const CWString& strText, const CWString& strValue,
                                 const CWString& strDescription)
{
    // Without a container the caller gets an empty reference and no list grows.
    refButton.Reset();
    if (!container)
        return refButton;
    refButton = m_pFactory->AddRadioButton(*container, strText);
    if (auto* pRadio = dynamic_cast<VXRadioButton*>(refButton.GetRegisteredWnd())) {
        pRadio->separatorLine = separatorLine;
        pRadio->InvalidateRect(nullptr, false);
    }
    // WS_GROUP on the first button starts the dialog group, and the buttons added after it belong
    // to it. The test has to come before the push_back below.
    if (buttons.empty())
        if (VXBasicWnd* pButton = refButton.GetWnd())
            pButton->ModifyStyle(0, WS_GROUP);
    // All three lists grow by one even when creation failed or there is no description; an empty
    // reference holds the place so the indexes stay in step.
    buttons.push_back(refButton);
    values.push_back(strValue);
    labels.push_back(strDescription.IsEmpty() ? VXWndRef() : m_pFactory->AddHeadingLabel(*container, strDescription));
    return refButton;
}

int VXRadioGroup::GetCheckedIndex() const
{
    for (size_t i = 0; i < buttons.size(); ++i) {
        HWND hButton = buttons[i].GetHwnd();
        if (hButton && ::SendMessageW(hButton, BM_GETCHECK, 0, 0) != 0)
            return static_cast<int>(i);
    }
    return -1;
}

CWString VXRadioGroup::GetCheckedValue() const
{
    const int nIndex = GetCheckedIndex();
    return nIndex < 0 ? CWString() : values[static_cast<size_t>(nIndex)];
}

int VXRadioGroup::FindValueIndex(const CWString& strValue) const
{
    // Case is ignored, and of equal values the first one wins.
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i].CompareNoCase(strValue.View()) == 0)
            return static_cast<int>(i);
    return -1;
}

// An index out of range, such as the -1 that FindValueIndex gives for an unknown value, unchecks
// every button.
void VXRadioGroup::SetCheckedIndex(int nIndex)
{
    if (nIndex >= 0 && nIndex < GetCount()) {
        // The radio button unchecks the others itself.
        if (HWND hButton = buttons[static_cast<size_t>(nIndex)].GetHwnd())
            ::SendMessageW(hButton, BM_SETCHECK, 1, 0);
        return;
    }
    for (const auto& ref : buttons)
        if (HWND hButton = ref.GetHwnd())
            ::SendMessageW(hButton, BM_SETCHECK, 0, 0);
}

void VXRadioGroup::SetCheckedValue(const CWString& strValue)
{
    SetCheckedIndex(FindValueIndex(strValue));
}

int VXRadioGroup::GetMaxIdealWidth() const
{
    int nWidth = 0;
    if (!container)
        return nWidth;
    // Descriptions are not measured, so a long one can be wider than the result.
    for (const auto& ref : buttons)
        nWidth = std::max(nWidth, container->GetChildIdealWidth(ref));
    return nWidth;
}

void VXRadioGroup::PlaceChoice(int nIndex, VXLayoutRect& layout)
{
    if (!container || nIndex < 0 || nIndex >= GetCount())
        return;
    container->PlaceChildRow(layout, -1, buttons[static_cast<size_t>(nIndex)]);
    const VXWndRef& refLabel = labels[static_cast<size_t>(nIndex)];
    if (!refLabel.GetValue())
        return;
    layout.InsetLeft(kRadioGroupDescriptionIndent);
    VXLayoutIndentScope indent(layout, kRadioGroupDescriptionIndent);
    container->PlaceChildRow(layout, -1, refLabel);
}

void VXRadioGroup::SetCommandHandler(const VXMessageWnd::FHandler& fnHandler)
{
    if (!container)
        return;
    // Covers the choices present now; one added later doesn't get the handler.
    for (const auto& ref : buttons)
        container->AddCommandHandler(ref, fnHandler);
}

void PlaceNumberedChoice(VXRadioGroup& group, int nNumber, VXLayoutRect& layout)
{
    // Number 3 looks up the choice whose value is the text "3"; without one the index is -1 and
    // PlaceChoice places nothing.
    group.PlaceChoice(group.FindValueIndex(IntToText(nNumber)), layout);
}
