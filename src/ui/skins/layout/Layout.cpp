/*
 * Turns layout definitions into rectangles by cutting them one after another out of a shared area.
 * Calculate walks the items in order, picks the area each one works in and lets PlaceItem take the
 * rectangle from what is left there, so the order of the items decides the result. Named results
 * go into m_areas, which outlives the call, and serve as base for later items or later
 * definitions. Sizes pass through EvaluateSize, which rewrites the expression as plain numbers
 * before it is parsed.
 */
#include "ui/skins/layout/Layout.h"

#include <cmath>
#include <cstdlib>
#include <string>

#include "ui/skins/layout/LayoutDefinition.h"

namespace {

bool IsPercentNumberChar(char16_t ch)
{
    return (ch >= u'0' && ch <= u'9') || ch == u'.' || ch == u',';
}

// Every occurrence of the name, ignoring case, becomes the text.
void ReplaceNoCase(CWString& strText, const CWString& strName, const CWString& strBy)
{
    if (strName.IsEmpty())
        return;
    int nPos = 0;
    while ((nPos = strText.FindNoCase(strName.View(), nPos)) >= 0) {
        strText.ReplaceRange(nPos, nPos + strName.GetLength(), strBy.View());
        // Searching goes on behind the inserted text. With a name "1" and the value 11, starting
        // again at the same place would find the name in its own replacement and never end.
        nPos += strBy.GetLength();
    }
}

// "12.5%" (or "12,5%") becomes that share of the reference length with three decimals.
void ReplacePercentages(CWString& strText, int nReference)
{
    int nPercent = 0;
    // Each pass removes one percent sign and the formatted number holds none, so the loop ends.
    while ((nPercent = strText.Find(u'%')) >= 0) {
        int nStart = nPercent;
        // Stops at the first character that is no part of a number: in "100-12.5%" only "12.5" is
        // taken and the minus stays an operator. With a reference of 200 the text becomes
        // "100-25.000". A percent sign with no number before it gives "0.000".
        while (nStart > 0 && IsPercentNumberChar(strText[nStart - 1]))
            --nStart;
        CWString strNumber = strText.Mid(nStart, nPercent - nStart);
        strNumber.ReplaceChar(u',', u'.');
        const double dValue = std::strtod(strNumber.ToUtf8().c_str(), nullptr) / 100.0 * nReference;
        char szValue[64];
        std::snprintf(szValue, sizeof(szValue), "%.3f", dValue);
        strText.ReplaceRange(nStart, nPercent + 1, CWString::FromUtf8(szValue).View());
    }
}

int RoundHalfAway(float fValue)
{
    if (!std::isfinite(fValue))
        return 0;
    const double dRounded = std::round(static_cast<double>(fValue));
    // Converting a double outside the int range is undefined in C++, so both ends are clamped
    // first: 1e10 becomes 2147483647.
    if (dRounded > 2147483647.0)
        return 2147483647;
    if (dRounded < -2147483648.0)
        return -2147483647 - 1;
    return static_cast<int>(dRounded);
}

// The halves are integer divisions, so an odd size puts its extra pixel right or below: width 31
// around centre 50 runs from 35 to 66. A box larger than the area sticks out on both sides.
VXRect CenteredBox(const VXRect& rcArea, int nWidth, int nHeight)
{
    const VXPoint ptCentre = rcArea.CenterPoint();
    const int nLeft = ptCentre.x - nWidth / 2;
    const int nTop = ptCentre.y - nHeight / 2;
    return VXRect(nLeft, nTop, nLeft + nWidth, nTop + nHeight);
}

} // namespace

// Every access to m_areas has to use this key; a name that is not lowered first would miss its
// area.
std::u16string CLayout::KeyOf(const CWString& strName)
{
    CWString strKey = strName;
    strKey.MakeLower();
    return std::u16string(strKey.View());
}

// The pointer leads into the map itself, so cuts made through it stay for later items. Null, for
// an empty or unknown name, makes Calculate fall back to the layout's own area.
VXLayoutRect* CLayout::FindArea(const CWString& strName)
{
    if (strName.IsEmpty())
        return nullptr;
    const auto it = m_areas.find(KeyOf(strName));
    return it == m_areas.end() ? nullptr : &it->second;
}

void CLayout::SetArea(const CWString& strName, int nLeft, int nTop, int nRight, int nBottom)
{
    VXLayoutRect area;
    area.Init(nLeft, nTop, nRight, nBottom);
    m_areas[KeyOf(strName)] = area;
}

// A known name keeps its place in the order. That order matters because the values are put in as
// plain text: a name contained in another must be set after the longer one, or "W" with the value
// 10 turns "Width" into "10idth".
void CLayout::SetValue(const CWString& strName, int nValue)
{
    for (auto& value : m_aValues) {
        if (value.first.CompareNoCase(strName.View()) == 0) {
            value.second = nValue;
            return;
        }
    }
    m_aValues.emplace_back(strName, nValue);
}

VXRect CLayout::GetItemRect(const CWString& strName) const
{
    if (strName.IsEmpty())
        return VXRect();
    const auto it = m_areas.find(KeyOf(strName));
    return it == m_areas.end() ? VXRect() : it->second.fullArea;
}

int CLayout::EvaluateSize(const CWString& strExpression, int nReference) const
{
    if (strExpression.IsEmpty())
        return 0;
    CWString strText = strExpression;
    // Named values go in before the percentages, so a value can itself be the share: "Gap%" with
    // Gap 10 and reference 300 becomes "10%", then "30.000", and the result is 30.
    for (const auto& [strName, nValue] : m_aValues) {
        CWString strNumber;
        strNumber.SetInt(nValue);
        ReplaceNoCase(strText, strName, strNumber);
    }
    ReplacePercentages(strText, nReference);
    CMathExpression expression;
    if (!expression.Parse(strText))
        return 0;
    return RoundHalfAway(expression.Evaluate());
}

// Although const, this shrinks the remaining area of the base for edge and Inside items.
// Percentages refer to what is left, not to the full area: two Left items of 50% in a width of 200
// get 100 and then 50.
VXRect CLayout::PlaceItem(const CLayoutItem& item, VXLayoutRect& base) const
{
    VXRect& rcRemaining = base.remainingArea;
    const int nWidth = rcRemaining.Width();
    const int nHeight = rcRemaining.Height();
    const CWString& strPlacement = item.m_strPlacement;
    const auto Is = [&strPlacement](const char16_t* pszWord) { return strPlacement.CompareNoCase(pszWord) == 0; };

    if (Is(u"Left") || Is(u"Right")) {
        const int nSize = EvaluateSize(item.m_strSize, nWidth);
        // The crop is cut away along with the item but is not part of its rectangle: size 50 and
        // crop 5 in 0 to 200 give 0 to 50, and the next item starts at 55.
        const int nCut = nSize + EvaluateSize(item.m_strCrop, nWidth);
        if (Is(u"Left")) {
            const VXRect rc(rcRemaining.left, rcRemaining.top, rcRemaining.left + nSize, rcRemaining.bottom);
            rcRemaining.left += nCut;
            return rc;
        }
        const VXRect rc(rcRemaining.right - nSize, rcRemaining.top, rcRemaining.right, rcRemaining.bottom);
        rcRemaining.right -= nCut;
        return rc;
    }
    if (Is(u"Top") || Is(u"Bottom")) {
        const int nSize = EvaluateSize(item.m_strSize, nHeight);
        const int nCut = nSize + EvaluateSize(item.m_strCrop, nHeight);
        if (Is(u"Top")) {
            const VXRect rc(rcRemaining.left, rcRemaining.top, rcRemaining.right, rcRemaining.top + nSize);
            rcRemaining.top += nCut;
            return rc;
        }
        const VXRect rc(rcRemaining.left, rcRemaining.bottom - nSize, rcRemaining.right, rcRemaining.bottom);
        rcRemaining.bottom -= nCut;
        return rc;
    }
    // The centring placements and All cut nothing, so items that follow may overlap them.
    if (Is(u"CenterX")) {
        const VXRect rc = CenteredBox(rcRemaining, EvaluateSize(item.m_strSize, nWidth), nHeight);
        return VXRect(rc.left, rcRemaining.top, rc.right, rcRemaining.bottom);
    }
    if (Is(u"CenterY")) {
        const VXRect rc = CenteredBox(rcRemaining, nWidth, EvaluateSize(item.m_strSize, nHeight));
        return VXRect(rcRemaining.left, rc.top, rcRemaining.right, rc.bottom);
    }
    if (Is(u"All"))
        return rcRemaining;
    if (Is(u"Center"))
        return CenteredBox(rcRemaining, EvaluateSize(item.m_strSize, nWidth), EvaluateSize(item.m_strSize, nHeight));
    // One expression gives both insets, each against its own side: 10% of 200 by 100 takes 20 from
    // left and right and 10 from top and bottom. The area stays shrunk for later items.
    if (Is(u"Inside")) {
        const int nInsetX = EvaluateSize(item.m_strSize, nWidth);
        const int nInsetY = EvaluateSize(item.m_strSize, nHeight);
        rcRemaining.left += nInsetX;
        rcRemaining.right -= nInsetX;
        rcRemaining.top += nInsetY;
        rcRemaining.bottom -= nInsetY;
        return rcRemaining;
    }
    // An unknown placement yields an empty rectangle and leaves the base as it was.
    return VXRect();
}

int CLayout::Calculate(const CLayoutDefinition* pDefinition, int nLeft, int nTop, int nRight, int nBottom)
{
    if (!pDefinition)
        return 0;
    VXLayoutRect own;
    own.Init(nLeft, nTop, nRight, nBottom);
    CMathExpression condition;
    condition.SetVariables(&m_variables);

    for (const CLayoutItem& item : pDefinition->m_aItems) {
        // Only areas stored before this item can be found here; an empty or unknown base name
        // means the rectangle passed to this call.
        VXLayoutRect* pBase = FindArea(item.m_strBase);
        VXLayoutRect& base = pBase ? *pBase : own;
        VXRect rc;
        bool bPlace = true;
        // A condition that does not parse counts as not met. The item then cuts nothing, and its
        // space goes to those after it.
        if (item.m_strCondition.IsNotEmpty())
            bPlace = condition.Parse(item.m_strCondition) && condition.Evaluate() != 0.0f;
        if (bPlace)
            rc = PlaceItem(item, base);
        // A skipped item is stored too, as an empty area, so a rectangle from an earlier
        // calculation does not linger under its name. Storing comes after placing because the name
        // may be that of the base, whose entry is overwritten here.
        if (item.m_strName.IsNotEmpty()) {
            VXLayoutRect area;
            area.Init(rc.left, rc.top, rc.right, rc.bottom);
            m_areas[KeyOf(item.m_strName)] = area;
        }
    }
    return 1;
}
