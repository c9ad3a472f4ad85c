#pragma once
// Forward declarations of the user interface's commonly named classes, for headers that only name them.

struct VXPoint;
struct VXSize;
struct VXRect;
class VXSkinItem;
class VXWndRef;
class VXWndRefArray;
class VXBasicWnd;
class VXMessageWnd;
class VXWnd;
class VXHiddenWnd;
