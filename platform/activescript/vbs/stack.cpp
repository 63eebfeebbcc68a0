/*
 * Compares the address of a local variable with a floor that each thread works out on its first
 * call and then keeps, which relies on a stack that grows downward.
 */
#include "platform/activescript/vbs/stack.h"

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace vbs {

bool stackIsLow()
{
    thread_local uintptr_t limit = 0;
    char probe;
    uintptr_t here = reinterpret_cast<uintptr_t>(&probe);
    if (limit == 0) {
        pthread_attr_t attr;
        void* addr = nullptr;
        size_t size = 0;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &addr, &size);
            pthread_attr_destroy(&attr);
        }
        if (addr && size) {
            uintptr_t low = reinterpret_cast<uintptr_t>(addr);
            // An 8 MB stack keeps 512 KB in reserve, a 1 MB stack 256 KB.
            limit = low + std::min<size_t>(size / 4, 512 * 1024);
            if (here < limit) limit = here > 64 * 1024 ? here - 64 * 1024 : 1;
        } else {
            limit = here > 1024 * 1024 ? here - 1024 * 1024 : 1;  // unknown: allow 1 MB from here
        }
    }
    return here < limit;
}

}  // namespace vbs
