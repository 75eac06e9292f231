// What one file operation holds for its duration: chunk buffers and a keyed cipher
// record, released (and the key schedule cleared) on every way out.
#pragma once

#include <cstdlib>

#include "cipher_context.h"
#include "secure_wipe.h"

namespace lockwren {

class Buffer {
public:
    explicit Buffer(size_t size) : m_data(static_cast<uint8_t*>(std::malloc(size))) {}
    ~Buffer() { std::free(m_data); }
    Buffer(const Buffer&) = delete;
    Buffer& operator=(const Buffer&) = delete;
    uint8_t* get() const { return m_data; }

private:
    uint8_t* m_data;
};

class KeyedContext {
public:
    KeyedContext() : m_ctx() {}
    ~KeyedContext() { SecureWipe(&m_ctx, sizeof m_ctx); }
    KeyedContext(const KeyedContext&) = delete;
    KeyedContext& operator=(const KeyedContext&) = delete;
    CipherContext* get() { return &m_ctx; }

private:
    CipherContext m_ctx;
};

}  // namespace lockwren
