#pragma once
// The child factories the kit's composite windows use: each creates a kit control (or a
// standard one) as a child of the container with the container's next control id (or the
// given one), hands it to the container, which owns it from then on, and returns its
// reference (empty when it could not be made).
// Thread: the UI thread.

#include "ui/framework/ContainerWnd.h"

// A push button; nId -1 takes the container's next id.
VXWndRef VXKitAddButton(VXContainerWnd& container, const CWString& strText, int nId = -1);
// A text label; bHeading uses the container's heading-label font.
VXWndRef VXKitAddLabel(VXContainerWnd& container, const CWString& strText, bool bHeading = false);
// An empty label used as a 2 px separator line.
VXWndRef VXKitAddEmptyStatic(VXContainerWnd& container);
VXWndRef VXKitAddEdit(VXContainerWnd& container, const CWString& strText);
// A standard trackbar over 0..nPositions.
VXWndRef VXKitAddTrackbar(VXContainerWnd& container, bool bVertical, int nPositions);
// An arrow button: direction 0 up, 1 down.
VXWndRef VXKitAddUpDown(VXContainerWnd& container, int nDirection);
