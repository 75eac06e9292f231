// What the uninstaller's message boxes say, with the kind of box each is shown in.
// The box draws two lines of 220 pixels and cuts whatever does not fit, so every text
// here is worded to fit.
#pragma once

#include <string>

struct UninstallMessage {
    int kind;  // kMessageNotice, kMessageError or kMessageQuestion
    std::wstring text;
};

// Before anything is done: "确定" goes on.
UninstallMessage ConfirmationMessage(const std::wstring& product);
// Another process holds the running marker.
UninstallMessage RunningMessage(const std::wstring& product);
// The program does not sit in the install folder that setup uses.
UninstallMessage ForeignFolderMessage(const std::wstring& product);
// The install folder, or a folder above it, is a junction or link.
UninstallMessage LinkedFolderMessage(const std::wstring& product);
