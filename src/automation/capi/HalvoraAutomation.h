/* The C interface of "libhalvora-automation.so": other programs of the same user drive the
 * running player through its automation root. Texts are UTF-8. Every call waits for its
 * answer; events arrive on the library's own thread. A connection is used by one thread at a
 * time, except that events may arrive while a call waits. */
#ifndef HALVORA_AUTOMATION_H
#define HALVORA_AUTOMATION_H

#include <stdint.h>

#define HALVORA_API __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

typedef struct HalvoraAutomation HalvoraAutomation;
/* An object of the program; 0 is none. */
typedef uint32_t HalvoraObject;

/* Value types (the automation VARIANT types that travel). */
enum {
    HALVORA_EMPTY = 0,
    HALVORA_NULL = 1,
    HALVORA_INT = 3,    /* integer */
    HALVORA_REAL = 5,   /* real */
    HALVORA_TEXT = 8,   /* text */
    HALVORA_OBJECT = 9, /* object */
    HALVORA_BOOL = 11,  /* integer 0 or 1 */
    HALVORA_INT64 = 20, /* integer */
};

typedef struct HalvoraValue {
    uint16_t type;
    int64_t integer;
    double real;
    char* text;           /* owned by the value when it is a result: free with halvora_value_clear */
    HalvoraObject object; /* an object result: free with halvora_release */
} HalvoraValue;

/* How a member is called. */
enum { HALVORA_CALL = 3, HALVORA_PUT = 4 };

/* Connects to the running program; with start_program, starts the registered one (see
 * "/Register") when none answers. NULL when the program cannot be reached. */
HALVORA_API HalvoraAutomation* halvora_connect(int start_program);
/* Ends the connection: the program releases every object it handed out on it. */
HALVORA_API void halvora_disconnect(HalvoraAutomation* connection);
/* The automation root, 0 on failure. */
HALVORA_API HalvoraObject halvora_root(HalvoraAutomation* connection);
/* Calls a member by name with the arguments in order; the result (may be NULL) receives its
 * value. Returns the automation status (0 for success, negative for an error). */
HALVORA_API int32_t halvora_invoke(HalvoraAutomation* connection, HalvoraObject object, const char* member, int how,
                                   const HalvoraValue* args, unsigned count, HalvoraValue* result);
HALVORA_API void halvora_release(HalvoraAutomation* connection, HalvoraObject object);
HALVORA_API void halvora_value_clear(HalvoraValue* value);

typedef void (*HalvoraEventCallback)(void* context, int32_t member, const HalvoraValue* args, unsigned count);
/* The object's events ("ZNEvent" of the root: member 1, three texts) go to the callback. */
HALVORA_API int32_t halvora_advise(HalvoraAutomation* connection, HalvoraObject object, HalvoraEventCallback callback,
                                   void* context, uint32_t* cookie);
HALVORA_API int32_t halvora_unadvise(HalvoraAutomation* connection, HalvoraObject object, uint32_t cookie);

#ifdef __cplusplus
}
#endif

#endif
