// libFuzzer target: arbitrary bytes as a ZIP archive, on a drive in memory. Opens it,
// checks the whole archive, walks and describes the entries, and unpacks everything
// twice (with paths, and flat). Whatever the bytes, nothing may appear or change
// outside the two target folders: not the archive, not a file beside the targets, not
// a sibling folder whose name starts like a target's.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "archive/Unzipper.h"
#include "memory_disk.h"

namespace {

const char kArchive[] = "C:\\in\\payload.zip";
const char kTarget[] = "C:\\out\\dest";
const char kFlat[] = "C:\\out\\flat";
const char kKeep[] = "C:\\out\\keep.txt";
const uint8_t kKeepData[] = "left alone";

bool StartsWith(const std::string& text, const std::string& prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

// Within a target (its own key or below it), or one of the things put there before.
bool Allowed(const std::string& key, const memory_disk::Node& node, const std::string& archive) {
    for (const char* target : {"C:\\OUT\\DEST", "C:\\OUT\\FLAT"}) {
        if (key == target || StartsWith(key, std::string(target) + "\\")) return true;
    }
    if (key == "C:\\" || key == "C:\\IN" || key == "C:\\OUT" || key == "C:\\OUT\\DESTINATION") return node.folder;
    if (key == "C:\\IN\\PAYLOAD.ZIP") return node.data == archive;
    if (key == "C:\\OUT\\KEEP.TXT") return node.data == std::string(reinterpret_cast<const char*>(kKeepData));
    return false;
}

void Walk(Unzipper& zip, int count) {
    UnzipEntryInfo info;
    int seen = 0;
    for (bool more = zip.GotoFirstEntry(nullptr); more; more = zip.GotoNextEntry(nullptr)) {
        if (!zip.GetEntryInfo(info)) std::abort();  // a current entry must describe itself
        if (strnlen(info.szName, sizeof info.szName) == sizeof info.szName) std::abort();
        if (strnlen(info.szComment, sizeof info.szComment) == sizeof info.szComment) std::abort();
        if (++seen > count) std::abort();  // more entries than the directory holds
    }
    for (bool more = zip.GotoFirstEntry(".TXT"); more; more = zip.GotoNextEntry("txt")) {
        if (--seen < 0) std::abort();  // more matches than entries
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    memory_disk::Reset();
    memory_disk::PutFolder("C:\\in");
    memory_disk::PutFile(kArchive, data, size);
    memory_disk::PutFolder("C:\\out");
    memory_disk::PutFolder("C:\\out\\destination");
    memory_disk::PutFile(kKeep, kKeepData, sizeof kKeepData - 1);
    {
        Unzipper zip;
        if (zip.OpenZip(kArchive)) {
            const int count = zip.GetEntryCount();
            if (count < 0) std::abort();
            UnzipCheck check;
            const bool checked = zip.CheckAll(kTarget, false, check);
            Walk(zip, count);
            const bool extracted = zip.ExtractAll(kTarget, false);
            // Unpacking checks each name as the whole-archive check does.
            if (extracted && !checked) std::abort();
            zip.ExtractAll(kFlat, true);
            zip.CloseZip();
        }
    }
    if (memory_disk::OpenHandles() != 0) std::abort();
    const std::string archive(reinterpret_cast<const char*>(data), size);
    for (const auto& node : memory_disk::Nodes()) {
        if (!Allowed(node.first, node.second, archive)) std::abort();
    }
    return 0;
}
