#pragma once
// Reference counting shared by every engine object.
//
// An object starts with one reference owned by whoever made it. `create`
// functions call autorelease() before returning, so a new object that nobody
// retains is released when the director drains the pool at the start of the
// next frame. A node lives while its parent (or an action, a scheduler entry or
// a RefPtr) holds it.
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace ve {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain();
    // Deletes the object when the count reaches zero.
    void release();
    // Hands one reference to the current autorelease pool. Returns this.
    Ref* autorelease();
    unsigned getReferenceCount() const { return refCount_; }

    // Number of Ref objects alive in the process; tests compare it with a
    // baseline to prove that a scene was freed.
    static std::size_t liveCount();

protected:
    Ref();
    virtual ~Ref();

private:
    unsigned refCount_ = 1;
};

// Objects autoreleased since the last drain; drained by the director once per
// frame (and by tests at will).
class AutoreleasePool {
public:
    static AutoreleasePool& current();
    void add(Ref* object);
    // Releases every object added since the last drain. Objects autoreleased
    // while draining go to the next drain.
    void drain();
    std::size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;
};

// Owning handle: retains on construction/assignment, releases on reset.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    void reset(T* p = nullptr) { *this = RefPtr(p); }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* p) const { return p_ == p; }

private:
    T* p_ = nullptr;
};

// The tail of a create function whose init has its own name: autoreleases a
// fresh object (reference count 1) whose init succeeded, frees it otherwise.
//   auto* s = new Sprite(); return finishCreate(s, s->initWithFile(file));
template <class T>
T* finishCreate(T* object, bool inited) {
    if (inited) {
        object->autorelease();
        return object;
    }
    object->release();
    return nullptr;
}

// The common create pattern: construct, init, autorelease; a failed init
// yields no object. Classes with protected constructors befriend it.
template <class T, class... Args>
T* createObject(Args&&... args) {
    T* object = new T();
    return finishCreate(object, object->init(std::forward<Args>(args)...));
}

} // namespace ve
