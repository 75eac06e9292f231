// libFuzzer target: arbitrary bytes as the licence package, read from a stream in
// memory through the same TinyXML calls as the package file.
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "engine/InstallConf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    FILE* file = fmemopen(const_cast<uint8_t*>(data), size, "rb");
    if (!file) std::abort();
    InstallConf conf;
    const bool read = ReadInstallConf(file, conf);
    std::fclose(file);
    // A package that reads always shows its title first.
    if (read && conf.strAgreementText.compare(0, 4, L"\t\t\t\t") != 0) std::abort();
    return 0;
}
