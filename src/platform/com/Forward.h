#pragma once
// Forward declarations shared by the object model's headers.

struct IUnknown;
struct IDispatch;
struct ITypeInfo;
struct IClassFactory;
struct IConnectionPoint;
struct IConnectionPointContainer;
struct IEnumConnections;
struct IEnumConnectionPoints;
struct VARIANT;
struct SAFEARRAY;
