#pragma once

#include <objbase.h>

#include "framework/Handles.h"

// One reference to a COM interface, released when the object goes.
template <typename T>
class ComRef : NonCopyable {
public:
    ComRef() : m_ptr(nullptr) {}
    ~ComRef() {
        if (m_ptr) m_ptr->Release();
    }
    T* operator->() const { return m_ptr; }
    T* get() const { return m_ptr; }
    // The out parameter of a call that hands over a new reference; the object must be empty.
    void** out() { return reinterpret_cast<void**>(&m_ptr); }

private:
    T* m_ptr;
};
