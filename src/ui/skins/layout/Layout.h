#pragma once
// CLayout: computes the rectangles of layout definitions inside an area and keeps them by
// name (ignoring case), so that later items and later definitions can work inside them.
// Sizes are expressions of the evaluator after the caller's named values are put in as
// numbers and percentages are turned into pixels of the reference length; conditions are
// evaluated with the caller's variable store. Expressions that do not compile count 0.
// Thread: the UI thread (the owner's).

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "core/MathExpression.h"
#include "core/WString.h"
#include "ui/framework/LayoutRect.h"

class CLayoutDefinition;
struct CLayoutItem;

class CLayout {
public:
    // Stores a new area with that rectangle under the name, replacing one of that name.
    void SetArea(const CWString& strName, int nLeft, int nTop, int nRight, int nBottom);
    // Computes every item inside the rectangle; 0 only for a missing definition.
    int Calculate(const CLayoutDefinition* pDefinition, int nLeft, int nTop, int nRight, int nBottom);
    // The full rectangle of the named area; empty for an empty or unknown name.
    VXRect GetItemRect(const CWString& strName) const;
    // The size expression's value against the reference length, rounded half away from zero.
    int EvaluateSize(const CWString& strExpression, int nReference) const;

    // Named integers put into size expressions (not conditions), tried in the order set.
    void SetValue(const CWString& strName, int nValue);
    void ClearValues() { m_aValues.clear(); }
    CMathVariableStore& GetVariables() { return m_variables; }

private:
    static std::u16string KeyOf(const CWString& strName);
    VXLayoutRect* FindArea(const CWString& strName);
    VXRect PlaceItem(const CLayoutItem& item, VXLayoutRect& base) const;

    std::map<std::u16string, VXLayoutRect> m_areas;
    std::vector<std::pair<CWString, int>> m_aValues;
    CMathVariableStore m_variables;
};
