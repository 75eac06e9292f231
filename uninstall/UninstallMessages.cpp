#include "uninstall/UninstallMessages.h"

#include "skin/MessageDialog.h"

UninstallMessage ConfirmationMessage(const std::wstring& product) {
    return {kMessageQuestion, L"您确定要完全删除" + product + L"？"};
}

UninstallMessage RunningMessage(const std::wstring& product) {
    return {kMessageNotice, product + L"正在运行中，请退出后重试卸载！"};
}

// Error boxes put what follows the line feed on the second line.
UninstallMessage ForeignFolderMessage(const std::wstring& product) {
    return {kMessageError, L"请从" + product + L"安装文件夹运行卸载程序。\n未删除任何文件。"};
}

UninstallMessage LinkedFolderMessage(const std::wstring& product) {
    return {kMessageError, product + L"安装文件夹是一个链接。\n未删除任何文件。"};
}
