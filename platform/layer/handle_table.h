// Handles and the tables of objects they address.
//
// A handle value is kind << 28 | generation << 16 | (slot + 1): 32 bits,
// so that it is the same value on 32-bit and 64-bit targets. The kind
// says what the handle names (a drawing object, a device context, a window
// or an icon) and which table owns it, so anyone holding a handle can tell
// its kind from the value alone, without asking any table. Pens, brushes
// and fonts share one kind and one table: their handle values are part of
// what a traced program prints, and have always counted up together. The
// slot's 12-bit generation changes when its object is deleted, so a handle
// kept after deletion does not reach a newer object in the same slot (until
// that slot has been reused 4095 times).
// Handle values are small integers, never addresses, and never 0.
#ifndef LAYER_HANDLE_TABLE_H
#define LAYER_HANDLE_TABLE_H

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace layer {

enum class HandleKind : std::uint8_t { None = 0, DrawingObject = 1, DeviceContext = 2, Window = 3, Icon = 4 };

// Where a handle value keeps its kind: the top four of its 32 bits.
inline constexpr unsigned kKindShift = 28;

// The kind a handle value encodes; None for 0 and for values that are no
// handle's (whether the object is still alive is the owning table's to say).
inline HandleKind handle_kind(const void* handle) {
  const auto v = reinterpret_cast<std::uintptr_t>(handle);
  const std::uintptr_t kind = v >> kKindShift;
  if ((v & 0xFFFF) == 0 || kind < static_cast<std::uintptr_t>(HandleKind::DrawingObject) ||
      kind > static_cast<std::uintptr_t>(HandleKind::Icon)) {
    return HandleKind::None;
  }
  return static_cast<HandleKind>(kind);
}

template <typename T>
class HandleTable {
 public:
  // A table whose handles are of `kind`.
  explicit HandleTable(HandleKind kind) : kind_(kind) {}

  // A new handle for the object; nullptr when the table is full (65535 live
  // objects).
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
    return reinterpret_cast<void*>((static_cast<std::uintptr_t>(kind_) << kKindShift) |
                                   (static_cast<std::uintptr_t>(s.generation) << 16) | (index + 1));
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
    if (handle_kind(handle) != kind_) return nullptr;
    const std::size_t index = (v & 0xFFFF) - 1;
    if (index >= slots_.size()) return nullptr;
    const Slot& s = slots_[index];
    if (!s.object || s.generation != ((v >> 16) & kGenerationMask)) return nullptr;
    return &s;
  }

  static constexpr std::uint32_t kGenerationMask = 0xFFF;
  HandleKind kind_;
  std::vector<Slot> slots_;
  std::vector<std::size_t> free_;
  std::size_t live_ = 0;
};

}  // namespace layer

#endif
