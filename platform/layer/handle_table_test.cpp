#include "layer/handle_table.h"

#include <gtest/gtest.h>

using layer::handle_kind;
using layer::HandleKind;
using layer::HandleTable;

TEST(HandleTable, DeletedHandlesNeverReachLaterObjects) {
  HandleTable<int> t;
  void* a = t.add(std::make_unique<int>(1), HandleKind::Icon);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(t.remove(a));
  void* b = t.add(std::make_unique<int>(2), HandleKind::Icon);  // reuses the slot
  EXPECT_NE(a, b);
  EXPECT_EQ(t.get(a), nullptr);
  EXPECT_FALSE(t.remove(a));
  ASSERT_NE(t.get(b), nullptr);
  EXPECT_EQ(*t.get(b), 2);
  EXPECT_EQ(t.live(), 1u);
  // However often the slot is reused, the first handle stays dead.
  for (int i = 0; i < 300; ++i) {
    t.remove(b);
    b = t.add(std::make_unique<int>(i), HandleKind::Icon);
    ASSERT_EQ(t.get(a), nullptr) << "after " << i << " reuses";
  }
}

TEST(HandleTable, HandlesBelongToOneTableOnly) {
  HandleTable<int> pens;
  HandleTable<int> windows;
  void* p = pens.add(std::make_unique<int>(1), HandleKind::Pen);
  void* w = windows.add(std::make_unique<int>(2), HandleKind::Window);
  EXPECT_EQ(windows.get(p), nullptr);
  EXPECT_EQ(pens.get(w), nullptr);
  EXPECT_EQ(pens.get(nullptr), nullptr);
  EXPECT_EQ(pens.get(reinterpret_cast<void*>(0x010000FF0001)), nullptr);  // right kind, wrong generation
}

TEST(HandleTable, AHandleTellsItsKindAndReachesOnlyAnObjectOfThatKind) {
  HandleTable<int> objects;  // one table, several kinds, as pens, brushes and fonts share one
  void* pen = objects.add(std::make_unique<int>(1), HandleKind::Pen);
  void* font = objects.add(std::make_unique<int>(2), HandleKind::Font);
  EXPECT_EQ(handle_kind(pen), HandleKind::Pen);
  EXPECT_EQ(handle_kind(font), HandleKind::Font);
  // The same slot and generation with another kind names nothing.
  const auto as_brush = (reinterpret_cast<std::uintptr_t>(pen) & 0xFFFFFFFFFF) |
                        (static_cast<std::uintptr_t>(HandleKind::Brush) << 40);
  EXPECT_EQ(objects.get(reinterpret_cast<void*>(as_brush)), nullptr);
  ASSERT_NE(objects.get(pen), nullptr);
  EXPECT_EQ(*objects.get(pen), 1);
  // The kind stays readable after the object is gone.
  objects.remove(pen);
  EXPECT_EQ(handle_kind(pen), HandleKind::Pen);

  const struct {
    std::uintptr_t value;
    HandleKind kind;
  } cases[] = {
      {0, HandleKind::None},
      {0x040000010000, HandleKind::None},  // slot 0: no handle
      {0x040000010001, HandleKind::DeviceContext},
      {0x060000010001, HandleKind::Icon},
      {0x070000010001, HandleKind::None},  // beyond the last kind
      {0x000000010001, HandleKind::None},  // no kind
  };
  for (const auto& c : cases) {
    EXPECT_EQ(handle_kind(reinterpret_cast<void*>(c.value)), c.kind) << std::hex << c.value;
  }
}
