#pragma once
// The XML form of a CPropertyObject (kept here because core cannot depend on XML):
// a root element named by the caller with a "version" attribute, holding one "Item"
// element per property, attribute "Name" = the property's name, text = its value, in the
// object's map order.
// Rulings:
// - Reading removes every property first, then checks the text, as the readers expect;
//   a text that fails the checks leaves the object without properties.
// - An "Item" without a "Name" (or with an empty one) is skipped.
// Thread: the object's owner's.

#include "core/PropertyObject.h"
#include "core/WString.h"

// The XML text; empty when the root name is not a valid element name.
CWString SavePropertyObjectXml(const CPropertyObject& object, const CWString& strRoot,
                               const CWString& strVersion = u"1.0");

// 1 when the properties were read: an empty text (no properties), or a well-formed text
// whose root is strRoot (names ignoring case) and whose "version" reads as a number equal
// to dVersion ("1" equals 1.0). 0 otherwise.
[[nodiscard]] int LoadPropertyObjectXml(CPropertyObject& object, const CWString& strText, const CWString& strRoot,
                                        double dVersion);
