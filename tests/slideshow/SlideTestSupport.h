// Helpers of the slideshow tests: folders beside the test program, encrypted settings
// files, and a host that loads Pixavon.dll from lib\ beside the program and shows it.
#pragma once

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <thread>
#include <vector>

#include "SkinTestSupport.h"

// The folder of this program (the host's folder: images\ and icons\ lie there).
std::string ProgramFolder();
// An empty folder for the running test beside this program.
std::string FreshFolder(const char* kind);
bool FileExists(const std::string& path);
// The names in a folder, sorted (with "." and "..").
std::vector<std::string> FolderNames(const std::string& folder);
void WriteBytes(const std::string& path, const std::string& bytes);
// Writes text (bytes in the ANSI code page) as folder\sys_window.ini, encrypted.
void WriteEncryptedSettings(const std::string& folder, const std::string& text, const char* passphrase);

// Runs f on a thread of its own whose locale (and so its ANSI code page) is locale, as a
// host may set one on its user-interface thread.
template <typename F>
void OnThreadWithLocale(LCID locale, F f) {
    std::thread thread([&] {
        SetThreadLocale(locale);
        f();
    });
    thread.join();
}

// The settings text for a list of pictures.
std::string SettingsText(int switchTime, const std::string& images, const std::string& button = "");

// Dispatches messages for the given time (the slideshow's keys through IsDialogMessage).
void PumpFor(DWORD ms);
// Pumps until done() or the time is up.
template <typename F>
bool PumpWhile(F notDone, DWORD timeoutMs) {
    const DWORD start = GetTickCount();
    while (notDone()) {
        if (GetTickCount() - start > timeoutMs) return false;
        PumpFor(5);
    }
    return true;
}

// Pixavon.dll loaded from ProgramFolder()\lib, and the slideshow window it shows.
class SlideshowHost {
public:
    static std::string LibraryFolder();
    SlideshowHost();
    ~SlideshowHost();
    bool loaded() const { return m_library != nullptr; }
    // Writes the settings, calls showWindow and waits for the laid-out window.
    bool Show(const std::string& settings);
    // Calls showWindow only.
    void CallShowWindow();
    HWND window() const { return m_window; }
    HWND FindWindow() const;
    bool WindowGone() const { return !m_window || !IsWindow(m_window); }
    // Screen position of a client point of the window.
    POINT Screen(int x, int y) const;
    // A client pixel of the window as it shows now.
    COLORREF Pixel(int x, int y) const;
    void Command(int id) const;
    void Unload();

private:
    HMODULE m_library;
    HWND m_window;
};

// Colours within tol per channel.
bool Near(COLORREF a, COLORREF b, int tol = 8);
::testing::AssertionResult ColourIs(COLORREF actual, COLORREF expected, int tol = 8);

// Real input (MoveMouse, ClickAt, PressKey) comes from the skin tests' helpers.
bool CursorIsHand();

// Every visible message box of this process whose text is text.
std::vector<HWND> MessageBoxesWithText(const wchar_t* text);
std::wstring BoxCaption(HWND box);

// The solid colours of the fixture slides (tests/slideshow/make_fixtures.py).
const COLORREF kRed = RGB(200, 40, 40);
const COLORREF kGreen = RGB(40, 160, 60);
const COLORREF kBlue = RGB(40, 60, 200);
const COLORREF kYellow = RGB(220, 200, 40);
