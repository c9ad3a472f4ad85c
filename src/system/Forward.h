#pragma once
// Forward declarations of the commonly named classes of system/, for headers that only name them.

class CAnalyzerInfo;
class CDiskFile;
class CDownloadJob;
class CFileName;
class CLogScope;
class CStringHelper;
class CStringMatcher;
class CAnalyzerHelper;
class CTagAnalyzer;
class CVXImage;
class CXmlDocument;
class IToolsTagAnalyzer;
