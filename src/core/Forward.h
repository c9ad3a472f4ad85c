#pragma once
// Forward declarations of the commonly named classes of core/, for headers that only name them.

class CByteBuffer;
class CPropertyObject;
class CRandom;
class CStringSetNoCase;
class CWString;
