/*
 * Detects and installs the .NET Framework 2.0 runtime, and starts programs through the shell.
 * InstallDotNet20 first asks IsDotNet20Installed, which reads the Install value through
 * ReadRegistryValue. When that is missing, it writes the embedded redistributable into the
 * temporary folder, runs it with StartProgram, waits for it, and judges the outcome by its exit
 * code.
 */
#include "engine/Runtime.h"

#include <memory>

#include "engine/ResourceFile.h"
#include "winutil/ShellStart.h"
#include "winutil/StringConv.h"
#include "framework/Handles.h"

namespace {

const wchar_t kDotNet20Key[] = L"Software\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727";

// An open registry key, closed when the object goes.
class RegKey : NonCopyable {
public:
    RegKey() : m_key(nullptr) {}
    ~RegKey() {
        if (m_key) RegCloseKey(m_key);
    }
    HKEY* out() { return &m_key; }
    HKEY get() const { return m_key; }

private:
    HKEY m_key;
};

}  // namespace

bool ReadRegistryValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD* type,
                       void* data, DWORD* size, REGSAM view) {
    RegKey key;
    // view picks the registry view: IsDotNet20Installed passes KEY_WOW64_32KEY, so a 64-bit
    // process reads the same key that a 32-bit one does.
    if (RegOpenKeyExW(root, subKey, 0, KEY_READ | view, key.out()) != ERROR_SUCCESS) return false;
    return RegQueryValueExW(key.get(), valueName, nullptr, type, static_cast<BYTE*>(data), size) ==
           ERROR_SUCCESS;
}

bool IsDotNet20Installed() {
    DWORD type = 0, value = 0, size = sizeof value;
    if (!ReadRegistryValue(HKEY_LOCAL_MACHINE, kDotNet20Key, L"Install", &type, &value, &size,
                           KEY_WOW64_32KEY))
        return false;
    // A value of another type or size, such as a REG_SZ "1", counts as not installed.
    return type == REG_DWORD && size == sizeof value && value == 1;
}

bool StartProgram(const std::wstring& path, bool wait, DWORD timeoutMs, DWORD* exitCode) {
    if (exitCode) *exitCode = 0;
    ScopedHandle process;
    if (!ShellStart(path, nullptr, nullptr, SW_SHOW,
                    SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NO_CONSOLE, process)) {
        OutputDebugStringW((L"启动程序失败，路径：" + path).c_str());
        return false;
    }
    // The exit code is read only when the process has ended within timeoutMs; on a timeout, or
    // when the code cannot be read, it stays 0.
    if (wait && process.get() && WaitForSingleObject(process.get(), timeoutMs) == WAIT_OBJECT_0 && exitCode &&
        !GetExitCodeProcess(process.get(), exitCode))
        *exitCode = 0;
    return true;
}

bool InstallDotNet20(const std::wstring& tempDir, const FailureReport& report) {
    if (IsDotNet20Installed()) return true;
    const std::wstring installer = tempDir + L"~dotnet2.0.exe";
    std::string narrow;
    // Without a temporary folder the name would be relative: written to, and started
    // from, whatever the current folder is.
    if (tempDir.empty() || !ToAnsiPath(installer, narrow) ||
        !ExtractResourceToFile(narrow.c_str(), IDR_RUNTIME, RUNTIME_TYPE)) {
        if (report) report(L".net环境安装失败！请手动安装");
        return false;
    }
    DWORD exitCode = 0;
    // A failed start is logged by StartProgram to the debugger output and is not passed to report.
    if (!StartProgram(installer, true, INFINITE, &exitCode)) return false;
    const DWORD kRestartNeeded = 3010;  // installed; takes effect after a restart
    if (exitCode == 0 || exitCode == kRestartNeeded) return true;
    OutputDebugStringW((L"***runtime installer failed: " + std::to_wstring(exitCode)).c_str());
    return false;
}
