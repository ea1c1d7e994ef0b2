#include "engine/base/Ref.h"

#include <atomic>
#include <cassert>

namespace ve {

namespace {
std::atomic<std::size_t> gLiveObjects{0};
}

Ref::Ref() { gLiveObjects.fetch_add(1, std::memory_order_relaxed); }

Ref::~Ref() { gLiveObjects.fetch_sub(1, std::memory_order_relaxed); }

void Ref::retain() {
    assert(refCount_ > 0 && "retain of a released object");
    ++refCount_;
}

void Ref::release() {
    assert(refCount_ > 0 && "release of a released object");
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::current().add(this);
    return this;
}

std::size_t Ref::liveCount() { return gLiveObjects.load(std::memory_order_relaxed); }

AutoreleasePool& AutoreleasePool::current() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::add(Ref* object) { objects_.push_back(object); }

void AutoreleasePool::drain() {
    // Releasing may free objects whose destructors autorelease others; those
    // land in objects_ and wait for the next drain. Swapping keeps both
    // buffers' capacity, so a steady frame allocates nothing here.
    draining_.swap(objects_);
    for (Ref* object : draining_) object->release();
    draining_.clear();
}

} // namespace ve
