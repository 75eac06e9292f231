// The install state of one setup run: its data, the licence package and the install
// sequence. The wizard window (wizard/TarnwickInstallerDlg.h) derives from it, so in
// interactive mode the same object is the window; in silent mode no window is ever
// created and the object only carries the data of the install sequence.
#pragma once

#include <atomic>
#include <string>

#include "engine/Runtime.h"
#include "framework/Dialog.h"
#include "resources/setup/setup_ids.h"

// Points of the install sequence, in order, where a test may stop it as a kill would.
enum class InstallStep {
    kPayloadWritten,    // the archive is in the temporary folder
    kChecked,           // archive and room checked, leftovers of earlier runs removed
    kUnpacking,         // before each entry of the new folder (entry: how many are done)
    kUnpacked,          // the new folder is complete
    kOldInstallFree,    // nothing of the old install is in use
    kOldInstallAside,   // the old install renamed aside: no install folder
    kNewInstallInPlace, // the new folder renamed into the install folder's place
    kOldInstallRemoved, // old installs removed, beside the shortcut step: both done
    kShortcutsMade,
};

class CInstallState : public CDialog {
public:
    enum { IDD = IDD_SETUP_WIZARD };

    // Fills the defaults, derives the install and temporary folders and creates the
    // install folder on disk.
    explicit CInstallState(CWnd* pParent = nullptr);

    // Writes the licence package out of the program, reads dataSize and the agreement
    // text from it and removes the temporary file again. False when the package is
    // missing, not well-formed, or lacks its InstallInfo root, Agreement or Title;
    // the state is then unchanged.
    bool LoadInstallConf();

    // The install sequence (InstallSequence.cpp): writes the payload out, unpacks it
    // into a new folder beside the install folder, exchanges the two folders by
    // renaming and removes the old install, creates the shortcuts, runs the client
    // installer and the runtime prerequisite. Sets m_bDone, and m_bFailed when the
    // product is not installed and able to run: the install folder is a link, the
    // payload could not be written, checked or unpacked completely, or files of the old
    // install stayed in use (the old install is then left as it was), no shortcuts could
    // be made in either scope, or a missing runtime could not be installed; the later
    // steps still run after the last two. In silent mode files in use get 10 s to be
    // released. Returns success; false, without m_bDone, when stopped by RequestStop.
    // RunInstall runs on the install worker (InstallThread) and reports a runtime
    // failure to the user, RunSilentInstall runs on the main thread in silent mode and
    // reports to the debugger output.
    bool RunInstall();
    bool RunSilentInstall();
    // Asks a running sequence to stop: before the exchange it removes the new folder
    // and leaves the old install; after it, it still makes the shortcuts, then skips
    // the client installer and the runtime. Returns at once.
    void RequestStop();
    // Waits until the sequence is stopped or at a step where the process may end
    // without leaving the install folder or its shortcuts half done.
    void WaitUntilSafeToEnd() const;
    // Starts the installed launcher and does not wait.
    void LaunchProduct();
    // Shortcuts of this product in this install folder (ShellLinks.h).
    bool CreateShortcuts(const std::wstring& uninstallerPath, const std::wstring& launcherPath);
    bool CreateShortcutsIn(const std::wstring& uninstallerPath, const std::wstring& launcherPath,
                           bool allUsers);
    // Runs the runtime redistributable when the runtime is missing (Runtime.h).
    // True when the runtime is there afterwards, as far as is known.
    bool InstallDotNet20(const FailureReport& report);

    // Written by the constructor (and by LoadInstallConf or the application start-up
    // where said) before any other thread starts; only read afterwards.
    std::wstring m_strUserName;     // session user; empty when it cannot be read
    std::wstring m_strProductName;  // "Kestrane"
    std::wstring m_strInstallDir;   // ends with "\"
    double m_dRequiredMB;           // 100.2 until the licence package is loaded
    std::wstring m_strTitle;        // "Kestrane-安装向导"
    std::wstring m_strTempDir;      // ends with "\"
    // Shared between the window, pacing and install threads.
    std::atomic<int> m_nProgress;  // 0..100
    std::atomic<bool> m_bDone;     // the install sequence has finished
    std::wstring m_strStartUpPath;  // written before m_bDone is set
    std::atomic<bool> m_bFailed;   // set together with m_bDone on failure
    std::wstring m_strAgreementText;  // LoadInstallConf
    bool m_bSilent;                   // application start-up

protected:
    // Called by the sequence at each step; tests stop it here. Does nothing.
    virtual void OnInstallStep(InstallStep step, int entry);
    // The runtime failure of RunInstall, on the install worker. Here the debugger
    // output; the wizard shows it to the user.
    virtual void ShowRuntimeFailure(const std::wstring& text);

private:
    bool RunInstallSequence(const FailureReport& runtimeFailure);
    // The part from the payload to the shortcuts, which a stop never cuts short: true
    // when the new install is in place; linked tells whether shortcuts were made,
    // stopped that a stop request ended it before the exchange.
    bool ReplaceInstall(const std::string& narrowArchive, bool& linked, bool& stopped);
    bool Finish(bool succeeded);
    bool StopRequested() const;
    // Marks the sequence busy unless a stop was asked for first.
    bool EnterUnsafePart();
    void LeaveUnsafePart();

    std::atomic<bool> m_bStop;
    std::atomic<bool> m_bUnsafe;
};
