/*
 * One shared state and one frame lock, each built on first call.
 */
#include "slideshow/SlideState.h"

SlideShowState& Slides() {
    static SlideShowState state;
    return state;
}

CriticalSection& FrameLock() {
    static CriticalSection lock;
    return lock;
}
