// DeepPtr: an owning pointer with value semantics (copying clones the pointee).
#pragma once
#include <utility>

template <typename T>
class DeepPtr {
public:
    DeepPtr() = default;
    explicit DeepPtr(T* owned) : p_(owned) {}
    // Clones through T's copy constructor, so an object of a class derived from T would keep only
    // its T part.
    DeepPtr(const DeepPtr& other) : p_(other.p_ ? new T(*other.p_) : nullptr) {}
    DeepPtr(DeepPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    DeepPtr& operator=(const DeepPtr& other) {
        if (this != &other) reset(other.p_ ? new T(*other.p_) : nullptr);
        return *this;
    }
    DeepPtr& operator=(DeepPtr&& other) noexcept {
        // The pointer is taken out of the source before the old pointee is deleted, so the source
        // may lie inside that pointee.
        if (this != &other) reset(std::exchange(other.p_, nullptr));
        return *this;
    }
    ~DeepPtr() { delete p_; }

    // The argument must not be the pointer already held: it would be deleted while still stored.
    void reset(T* owned = nullptr) {
        T* old = p_;
        p_ = owned;
        delete old;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    T* p_ = nullptr;
};
