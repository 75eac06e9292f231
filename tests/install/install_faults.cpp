// install_faults SETUP STEP ENTRY kill|stop|pause: runs setup's silent install sequence
// with the packages of the program SETUP, and at the given step (InstallStep as a
// number; for the unpacking step, before the given entry) either ends the process at
// once, as a kill or a power cut would, or asks the sequence to stop, as the wizard does
// when the user cancels, and then ends the process once that is safe, as setup does.
// STEP -1 with stop: the stop comes before the sequence starts. pause: the sequence runs
// as the wizard's install worker does (no wait for files in use) and, at the step,
// writes <temp>\install_faults.reached and waits (up to a minute) for
// <temp>\install_faults.go before it goes on to its end. Exit status: the sequence's
// result (0 or 1) when it ran to its end, 3 after a stop, 2 for bad arguments.
#include <windows.h>
#include <process.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "engine/InstallState.h"
#include "framework/Handles.h"
#include "framework/Module.h"

namespace {

class FaultyInstall : public CInstallState {
public:
    FaultyInstall(HMODULE packages, int step, int entry, bool kill, bool pause)
        : m_packages(packages), m_step(step), m_entry(entry), m_kill(kill), m_pause(pause) {
        m_bSilent = !pause;
    }
    HMODULE m_packages;
    ScopedHandle m_reached{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
    ScopedHandle m_stopAsked{CreateEventW(nullptr, TRUE, FALSE, nullptr)};

protected:
    void OnInstallStep(InstallStep step, int entry) override {
        if (static_cast<int>(step) != m_step || (step == InstallStep::kUnpacking && entry != m_entry)) return;
        if (m_kill) TerminateProcess(GetCurrentProcess(), 9);
        if (m_pause) {
            Pause();
            return;
        }
        // The user's answer arrives while the worker stands at this step.
        SetEvent(m_reached.get());
        WaitForSingleObject(m_stopAsked.get(), INFINITE);
    }

private:
    void Pause() {
        const std::wstring base = m_strTempDir + L"install_faults.";
        if (FILE* reached = _wfopen((base + L"reached").c_str(), L"wb")) fclose(reached);
        for (int i = 0; i < 600 && GetFileAttributesW((base + L"go").c_str()) == INVALID_FILE_ATTRIBUTES; ++i)
            Sleep(100);
        DeleteFileW((base + L"reached").c_str());
        DeleteFileW((base + L"go").c_str());
    }
    int m_step, m_entry;
    bool m_kill, m_pause;
};

unsigned __stdcall RunSequence(void* argument) {
    auto* install = static_cast<FaultyInstall*>(argument);
    // The resource module is the thread's own setting.
    ScopedResourceHandle resources(install->m_packages);
    // Without the silent flag the sequence is the wizard worker's, less its first pause.
    return install->RunSilentInstall() ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 5) return 2;
    HMODULE packages = LoadLibraryExW(argv[1], nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!packages) return 2;
    const bool kill = wcscmp(argv[4], L"kill") == 0;
    const bool pause = wcscmp(argv[4], L"pause") == 0;
    auto* install = new FaultyInstall(packages, _wtoi(argv[2]), _wtoi(argv[3]), kill, pause);
    if (!kill && !pause && _wtoi(argv[2]) < 0) install->RequestStop();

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
