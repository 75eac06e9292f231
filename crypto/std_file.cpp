// Closing the stream that StdFile::Open (file_system.cpp) opened.
#include "file_system.h"

namespace lockwren {

StdFile::~StdFile() {
    if (m_file != nullptr) std::fclose(m_file);
}

bool StdFile::Close() {
    if (m_file == nullptr) return true;
    const bool failed = std::ferror(m_file) != 0;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return closed && !failed;
}

}  // namespace lockwren
