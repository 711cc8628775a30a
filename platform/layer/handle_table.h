// A table of objects addressed by handles.
//
// A handle value is tag << 40 | generation << 16 | (slot + 1): the tag tells
// which table a handle belongs to, and the slot's 24-bit generation changes
// when its object is deleted, so a handle kept after deletion does not reach
// a newer object in the same slot (until that slot has been reused 16 million
// times).
// Handle values are small integers, never addresses, and never 0.
#ifndef LAYER_HANDLE_TABLE_H
#define LAYER_HANDLE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace layer {

enum class HandleTag : std::uint8_t { GdiObject = 1, DeviceContext = 2, Window = 3, Icon = 4 };

template <typename T>
class HandleTable {
 public:
  explicit HandleTable(HandleTag tag) : tag_(static_cast<std::uintptr_t>(tag)) {}

  // nullptr when the table is full (65535 live objects).
  void* add(std::unique_ptr<T> object) {
    std::size_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      if (slots_.size() >= 0xFFFF) return nullptr;
      index = slots_.size();
      slots_.push_back({});
    }
    Slot& s = slots_[index];
    s.object = std::move(object);
    ++live_;
    return reinterpret_cast<void*>((tag_ << 40) | (static_cast<std::uintptr_t>(s.generation) << 16) | (index + 1));
  }

  T* get(const void* handle) const {
    const Slot* s = slot(handle);
    return s ? s->object.get() : nullptr;
  }

  // Destroys the object; false for a handle that names no live object.
  bool remove(const void* handle) {
    const Slot* found = slot(handle);
    if (!found) return false;
    Slot& s = slots_[static_cast<std::size_t>(found - slots_.data())];
    auto doomed = std::move(s.object);
    s.generation = (s.generation + 1) & kGenerationMask;
    if (s.generation == 0) s.generation = 1;
    free_.push_back(static_cast<std::size_t>(found - slots_.data()));
    --live_;
    doomed.reset();  // after the slot is consistent, in case T's destructor looks at the table
    return true;
  }

  std::size_t live() const { return live_; }

 private:
  struct Slot {
    std::uint32_t generation = 1;
    std::unique_ptr<T> object;
  };

  const Slot* slot(const void* handle) const {
    const auto v = reinterpret_cast<std::uintptr_t>(handle);
    if ((v >> 40) != tag_ || (v & 0xFFFF) == 0) return nullptr;
    const std::size_t index = (v & 0xFFFF) - 1;
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    if (!s.object || s.generation != ((v >> 16) & kGenerationMask)) return nullptr;
    return &s;
  }

  static constexpr std::uint32_t kGenerationMask = 0xFFFFFF;
  std::uintptr_t tag_;
  std::vector<Slot> slots_;
  std::vector<std::size_t> free_;
  std::size_t live_ = 0;
};

}  // namespace layer

#endif
