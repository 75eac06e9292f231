// install_faults SETUP STEP ENTRY kill|stop: runs setup's silent install sequence with the
// packages of the program SETUP, and at the given step (InstallStep as a number; for
// the unpacking step, before the given entry) either ends the process at once, as a
// kill or a power cut would, or asks the sequence to stop, as the wizard does when the
// user cancels, and then ends the process once that is safe, as setup does. STEP -1
// with stop: the stop comes before the sequence starts. Exit status: the sequence's
// result (0 or 1) when it ran to its end, 3 after a stop, 2 for bad arguments.
#include <windows.h>
#include <process.h>

#include <cwchar>
#include <string>

#include "engine/InstallState.h"
#include "framework/Handles.h"
#include "framework/Module.h"

namespace {

class FaultyInstall : public CInstallState {
public:
    FaultyInstall(HMODULE packages, int step, int entry, bool kill)
        : m_packages(packages), m_step(step), m_entry(entry), m_kill(kill) {
        m_bSilent = true;
    }
    HMODULE m_packages;
    ScopedHandle m_reached{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    ScopedHandle m_stopAsked{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

protected:
    void OnInstallStep(InstallStep step, int entry) override {
        if (static_cast<int>(step) != m_step || (step == InstallStep::kUnpacking && entry != m_entry)) return;
        if (m_kill) TerminateProcess(GetCurrentProcess(), 9);
        // The user's answer arrives while the worker stands at this step.
        SetEvent(m_reached.get());
        WaitForSingleObject(m_stopAsked.get(), INFINITE);
    }

private:
    int m_step, m_entry;
    bool m_kill;
};

unsigned __stdcall RunSequence(void* argument) {
    auto* install = static_cast<FaultyInstall*>(argument);
    // The resource module is the thread's own setting.
    ScopedResourceHandle resources(install->m_packages);
    return install->RunSilentInstall() ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 2;
    HMODULE packages = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!packages) return 2;
    const bool kill = wcscmp(argv[4], L"kill") == 0;
    auto* install = new FaultyInstall(packages, _wtoi(argv[2]), _wtoi(argv[3]), kill);
    if (!kill && _wtoi(argv[2]) < 0) install->RequestStop();

    ScopedHandle worker(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, RunSequence, install, 0, nullptr)));
    if (!worker.valid()) return 2;
    const HANDLE waits[2] = {worker.get(), install->m_reached.get()};
    if (WaitForMultipleObjects(2, waits, FALSE, INFINITE) == WAIT_OBJECT_0) {
        DWORD result = 1;
        GetExitCodeThread(worker.get(), &result);
        ExitProcess(install->m_bDone ? result : 3);
    }
    install->RequestStop();
    SetEvent(install->m_stopAsked.get());
    install->WaitUntilSafeToEnd();
    // Setup ends here too; a worker still running goes with the process.
    TerminateProcess(GetCurrentProcess(), 3);
    return 3;
}
