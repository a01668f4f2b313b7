// An owned interface pointer: one reference, released when the owner goes.
#pragma once

#include <windows.h>

#include <utility>

namespace pelorin::com {

template <class I>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes a reference of its own.
  explicit ComPtr(I* pointer) : pointer_(pointer) {
    if (pointer_ != nullptr) pointer_->AddRef();
  }
  // Takes over a reference the caller already holds, such as a new object's first.
  static ComPtr Attach(I* pointer) {
    ComPtr owner;
    owner.pointer_ = pointer;
    return owner;
  }
  ComPtr(const ComPtr& other) : ComPtr(other.pointer_) {}
  ComPtr(ComPtr&& other) noexcept : pointer_(std::exchange(other.pointer_, nullptr)) {}
  ComPtr& operator=(ComPtr other) noexcept {
    std::swap(pointer_, other.pointer_);
    return *this;
  }
  ~ComPtr() {
    if (pointer_ != nullptr) pointer_->Release();
  }

  // For calls that hand back a new reference: the old one is released first.
  I** Receive() {
    *this = ComPtr();
    return &pointer_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

  I* Get() const { return pointer_; }
  I* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // A new reference for the caller of an interface method.
  I* Copy() const {
    if (pointer_ != nullptr) pointer_->AddRef();
    return pointer_;
  }

 private:
  I* pointer_ = nullptr;
};

}  // namespace pelorin::com
