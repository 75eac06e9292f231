/*
 * Runs a picture's slide transition on a thread of its own. StartSlideAnimation adds a reference
 * to the view and to this library, then hands both to SlideThread, which draws the steps and gives
 * both back when it ends.
 */
#include "slideshow/SlideAnimation.h"

#include <windows.h>

#include <new>

#include "slideshow/SlideView.h"

namespace {

const int kSteps = 18;
const int kStepPixels = 35;
const int kLastStepBack = 15;  // 18 x 35 overshoots the width by 15 pixels
const DWORD kStepWaitMs = 20;

struct SlideJob {
    SlideView* view;
    bool next;
    HMODULE module;  // keeps this library loaded while the thread runs
};

// The picture is drawn at x = -35, -70 ... -630 for a forward slide, then once more at -650. The
// sequence ends early, without icons, once DrawStep returns false.
void Animate(SlideView* view, bool next) {
    const int step = next ? -kStepPixels : kStepPixels;
    int x = step;
    for (int i = 0; i < kSteps; ++i) {
        if (!view->DrawStep(next, x)) return;
        Sleep(kStepWaitMs);
        x += step;
    }
    x += next ? kLastStepBack : -kLastStepBack;
    if (view->DrawStep(next, x)) view->DrawIcons();
}

DWORD WINAPI SlideThread(void* parameter) {
    SlideJob* job = static_cast<SlideJob*>(parameter);
    const HMODULE module = job->module;
    Animate(job->view, job->next);
    job->view->Release();
    delete job;
    // The module was copied out of the job before it was freed. This call unloads the library
    // without returning into its code.
    FreeLibraryAndExitThread(module, 0);
}

}  // namespace

bool StartSlideAnimation(SlideView* view, bool next) {
    HMODULE module = nullptr;
    // The flag takes a reference to the module that contains SlideThread, and every failure path
    // below gives that reference back.
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                            reinterpret_cast<const wchar_t*>(reinterpret_cast<void*>(&SlideThread)), &module))
        return false;
    SlideJob* job = new (std::nothrow) SlideJob{view, next, module};
    if (!job) {
        FreeLibrary(module);
        return false;
    }
    // The reference is taken before the thread exists, so the view cannot be destroyed before the
    // thread starts; the thread releases it.
    view->AddRef();
    HANDLE thread = CreateThread(nullptr, 0, &SlideThread, job, 0, nullptr);
    if (!thread) {
        view->Release();
        delete job;
        FreeLibrary(module);
        return false;
    }
    CloseHandle(thread);
    return true;
}
