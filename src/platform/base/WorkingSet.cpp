/*
 * Uses glibc's malloc_trim; 0 keeps no spare space atop the heap.
 */
#include "platform/base/WorkingSet.h"

#include <malloc.h>

bool TrimProcessWorkingSet()
{
    return malloc_trim(0) != 0;
}
