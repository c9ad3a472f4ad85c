/*
 * Builds one kit or standard control per call as a child of a container. Each factory makes the
 * C++ object, has it create its window under the container, applies the settings that need a live
 * window, and passes the object with the success flag to KitChildAdopt. That helper alone settles
 * who owns the object afterwards, so a factory must not touch it once it has been handed over.
 */
#include "ui/framework/kit/KitChildren.h"

#include <memory>

#include "platform/window/Window.h"
#include "ui/framework/controls/Button.h"
#include "ui/framework/controls/ControlWrappers.h"
#include "ui/framework/controls/Edit.h"
#include "ui/framework/controls/StaticText.h"

namespace {

// On failure the unique_ptr still owns the control, which is deleted on return without the
// container hearing of it. On success release() gives up ownership before AddChild registers the
// control.
template <typename T>
VXWndRef KitChildAdopt(VXContainerWnd& container, std::unique_ptr<T> spChild, bool bCreated)
{
    if (!bCreated)
        return VXWndRef();
    const VXWndRef ref = VXWndRef::FromWnd(spChild.release());
    container.AddChild(ref);
    return ref;
}

} // namespace

VXWndRef VXKitAddButton(VXContainerWnd& container, const CWString& strText, int nId)
{
    auto spButton = std::make_unique<VXButton>();
    const int nChildId = nId == -1 ? container.NextFreeChildId() : nId;
    const bool bCreated = spButton->Create(strText, nChildId, VXWndRef::FromWnd(&container));
    // The style is changed on the live window, so it has to wait for a successful Create.
    if (bCreated)
        spButton->ModifyStyle(0, WS_TABSTOP);
    return KitChildAdopt(container, std::move(spButton), bCreated);
}

VXWndRef VXKitAddLabel(VXContainerWnd& container, const CWString& strText, bool bHeading)
{
    auto spLabel = std::make_unique<VXStatic>();
    const bool bCreated = spLabel->Create(VXWndRef::FromWnd(&container), strText, container.NextFreeChildId());
    if (bCreated && bHeading)
        spLabel->SetFont(container.GetHeadingLabelFont(), false);
    return KitChildAdopt(container, std::move(spLabel), bCreated);
}

VXWndRef VXKitAddEmptyStatic(VXContainerWnd& container)
{
    return VXKitAddLabel(container, CWString());
}

VXWndRef VXKitAddEdit(VXContainerWnd& container, const CWString& strText)
{
    auto spEdit = std::make_unique<VXEdit>();
    const bool bCreated = VXEdit::Create(spEdit.get(), VXWndRef::FromWnd(&container), false,
                                         container.NextFreeChildId());
    if (bCreated)
        spEdit->SetWindowText(strText);
    return KitChildAdopt(container, std::move(spEdit), bCreated);
}

VXWndRef VXKitAddTrackbar(VXContainerWnd& container, bool bVertical, int nPositions)
{
    auto spTrackbar = std::make_unique<VXStdTrackbarWnd>();
    // The rectangle is empty, so the trackbar needs a position and size from the container's
    // layout.
    const bool bCreated = spTrackbar->CreateTrackbar(bVertical, 0, nPositions, 0, container.NextFreeChildId(),
                                                     VXWndRef::FromWnd(&container), VXRect());
    return KitChildAdopt(container, std::move(spTrackbar), bCreated);
}

VXWndRef VXKitAddUpDown(VXContainerWnd& container, int nDirection)
{
    auto spArrow = std::make_unique<VXUpDown>();
    // Set before Create, so the direction is known from the window's first message on.
    spArrow->direction = nDirection;
    const bool bCreated = spArrow->Create(CWString(), container.NextFreeChildId(), VXWndRef::FromWnd(&container));
    return KitChildAdopt(container, std::move(spArrow), bCreated);
}
