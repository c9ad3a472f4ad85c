/*
 * Fills a layout definition from the current XML element, keeping the items in document order,
 * which is the order they are later placed in.
 */
#include "ui/skins/layout/LayoutDefinition.h"

#include "system/xml/XmlDocument.h"

int CLayoutDefinition::Read(CXmlDocument& doc, CLayoutDefinition& definition)
{
    definition.m_strName = doc.GetAttribute(u"Name");
    definition.m_strLocation = doc.GetAttribute(u"Location");
    // A definition that is read again must not keep its old items.
    definition.m_aItems.clear();
    doc.RewindChild();
    while (doc.FindChildElement(u"Item")) {
        if (!doc.EnterElement())
            break;
        CLayoutItem item;
        item.m_strName = doc.GetAttribute(u"Name");
        item.m_strPlacement = doc.GetAttribute(u"Placement");
        item.m_strSize = doc.GetAttribute(u"Size");
        item.m_strCrop = doc.GetAttribute(u"Crop");
        item.m_strBase = doc.GetAttribute(u"Base");
        item.m_strCondition = doc.GetAttribute(u"Condition");
        definition.m_aItems.push_back(std::move(item));
        // Goes back up to the layout element, so that the next search continues among its children
        // and not inside this item.
        doc.LeaveElement();
    }
    return 1;
}
