// The reference-counted object base of the runtime libraries, their handle and their exception.
#pragma once

#include <atomic>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <utility>

// What every runtime object offers: a shared count.
class JqvObject {
public:
    virtual uint32_t AddRef() const = 0;
    // Deletes the object when the last reference goes.
    virtual uint32_t Release() const = 0;

protected:
    virtual ~JqvObject() = default;
};

// The count itself; an object starts with none, its creator takes the first.
class JqvObjectImpl : public virtual JqvObject {
public:
    explicit JqvObjectImpl(int objectType = 0, bool flag = false) : m_objectType(objectType), m_flag(flag) {
        liveObjects().fetch_add(1, std::memory_order_relaxed);
    }
    ~JqvObjectImpl() override { liveObjects().fetch_sub(1, std::memory_order_relaxed); }
    // How many objects of this base exist in the process (for leak checks).
    static int64_t getLiveCount() { return liveObjects().load(std::memory_order_relaxed); }
    uint32_t AddRef() const override { return m_refs.fetch_add(1, std::memory_order_relaxed) + 1; }
    uint32_t Release() const override {
        const uint32_t left = m_refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }
    int getObjectType() const { return m_objectType; }
    bool getFlag() const { return m_flag; }

private:
    static std::atomic<int64_t>& liveObjects();
    mutable std::atomic<uint32_t> m_refs{0};
    int m_objectType;
    bool m_flag;
};

// Null or one owned reference to a runtime object.
template <class T>
class JqvPtr {
public:
    JqvPtr() = default;
    JqvPtr(T* p, bool addRef = true) : m_p(p) { if (m_p && addRef) m_p->AddRef(); }
    JqvPtr(const JqvPtr& o) : JqvPtr(o.m_p) {}
    JqvPtr(JqvPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    template <class U>
    JqvPtr(const JqvPtr<U>& o) : JqvPtr(o.get()) {}
    ~JqvPtr() { if (m_p) m_p->Release(); }
    JqvPtr& operator=(JqvPtr o) noexcept { std::swap(m_p, o.m_p); return *this; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    T* get() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // Gives the reference to the caller.
    T* detach() { return std::exchange(m_p, nullptr); }

private:
    T* m_p = nullptr;
};

// A runtime object that cannot do what was asked of it; the code tells the cases apart (0: none).
class JqvException : public std::runtime_error {
public:
    explicit JqvException(const std::string& text, uint32_t code = 0) : std::runtime_error(text), m_code(code) {}
    uint32_t getCode() const { return m_code; }

private:
    uint32_t m_code;
};
