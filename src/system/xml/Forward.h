#pragma once
// Forward declarations of the XML services.

class CXmlDocument;
class CXmlAttributeMap;
class CXmlPropertyHolder;
class XMLParseError;
