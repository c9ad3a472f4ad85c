#pragma once
// CDivantaScreenObject: one item of a screen object list. It reports its kind, size and text,
// is told its index and rectangle, is updated on every drawing pass and draws its picture when
// the list asks. IDivantaListSink: the owner's ear on a list; the defaults hear nothing.
//
// Ruling: the kinds that draw into an image (3 and 4) get a clear picture of the item's size;
// the kinds that draw into their effect object (1 and 2) are given that picture too, which the
// list hands to the item's effect object.
// Thread: the UI thread.

#include "core/WString.h"
#include "platform/gdi/WinGdi.h"
#include "ui/framework/Geometry.h"

class CDivantaScreenObjectList;
class VXPaintImage;

// 0: never drawn; 1 and 3: drawn on request; 2 and 4: drawn at once.
enum EDivantaObjectKind {
    eDivantaObjectHidden = 0,
    eDivantaObjectEffectOnRequest = 1,
    eDivantaObjectEffectAtOnce = 2,
    eDivantaObjectImageOnRequest = 3,
    eDivantaObjectImageAtOnce = 4,
};

class CDivantaScreenObject {
public:
    CDivantaScreenObject() = default;
    CDivantaScreenObject(const CDivantaScreenObject&) = delete;
    CDivantaScreenObject& operator=(const CDivantaScreenObject&) = delete;
    virtual ~CDivantaScreenObject() = default;

    virtual void SetIndex(int nIndex) { m_nIndex = nIndex; }
    virtual int GetIndex() const { return m_nIndex; }
    // Called for every item on every drawing pass.
    virtual void Update(bool /*bVisible*/, bool /*bDirty*/) {}
    virtual int GetKind() const { return eDivantaObjectHidden; }
    // Draws the picture of the given size into the image; 1 when drawn.
    virtual int Draw(int /*nWidth*/, int /*nHeight*/, VXPaintImage* /*pImage*/) { return 0; }
    // The layout rectangle, after each layout or scroll.
    virtual void SetRect(const VXRect& /*rc*/) {}
    // For "Flexible Height List": (-1, -1) takes the view's width and height.
    virtual SIZE GetSize(const VXRect& /*rcView*/) { return SIZE{-1, -1}; }
    // For "Freeform": the rectangle in interface coordinates.
    virtual VXRect GetRect() const { return VXRect(); }
    // Type-ahead: 1 when the object's text starts with the first nLength characters.
    virtual int MatchesPrefix(const CWString& /*strText*/, int /*nLength*/) const { return 0; }
    virtual CWString GetText() const { return CWString(); }
    // 0: the list deletes the object; non-zero: the object disposed of itself.
    virtual int Release() { return 0; }

private:
    int m_nIndex = -1;
};

class IDivantaListSink {
public:
    IDivantaListSink() = default;
    IDivantaListSink(const IDivantaListSink&) = default;
    IDivantaListSink& operator=(const IDivantaListSink&) = default;
    virtual ~IDivantaListSink() = default;

    // First refusal of every action; non-zero: handled.
    virtual int OnCommand(CDivantaScreenObjectList* /*pList*/, int /*nAction*/, int /*nParam*/) { return 0; }
    virtual void OnSelectionChanging(CDivantaScreenObjectList* /*pList*/, int /*nOld*/, int /*nNew*/) {}
    virtual void OnSelectionChanged(CDivantaScreenObjectList* /*pList*/, int /*nOld*/, int /*nNew*/) {}
    virtual void OnActiveChanged(CDivantaScreenObjectList* /*pList*/, int /*bActive*/) {}
    virtual void OnLayout(CDivantaScreenObjectList* /*pList*/) {}
};

// Deletes the object unless it disposed of itself.
inline void ReleaseDivantaScreenObject(CDivantaScreenObject* pObject)
{
    if (pObject && !pObject->Release())
        delete pObject;
}
