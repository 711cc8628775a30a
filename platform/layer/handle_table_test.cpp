#include "layer/handle_table.h"

#include <gtest/gtest.h>

using layer::handle_kind;
using layer::HandleKind;
using layer::HandleTable;

TEST(HandleTable, DeletedHandlesNeverReachLaterObjects) {
  HandleTable<int> t{HandleKind::Icon};
  void* a = t.add(std::make_unique<int>(1));
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(t.remove(a));
  void* b = t.add(std::make_unique<int>(2));  // reuses the slot
  EXPECT_NE(a, b);
  EXPECT_EQ(t.get(a), nullptr);
  EXPECT_FALSE(t.remove(a));
  ASSERT_NE(t.get(b), nullptr);
  EXPECT_EQ(*t.get(b), 2);
  EXPECT_EQ(t.live(), 1u);
  // However often the slot is reused, the first handle stays dead.
  for (int i = 0; i < 300; ++i) {
    t.remove(b);
    b = t.add(std::make_unique<int>(i));
    ASSERT_EQ(t.get(a), nullptr) << "after " << i << " reuses";
  }
}

TEST(HandleTable, HandlesBelongToOneTableOnly) {
  HandleTable<int> pens{HandleKind::DrawingObject};
  HandleTable<int> windows{HandleKind::Window};
  void* p = pens.add(std::make_unique<int>(1));
  void* w = windows.add(std::make_unique<int>(2));
  EXPECT_EQ(windows.get(p), nullptr);
  EXPECT_EQ(pens.get(w), nullptr);
  EXPECT_EQ(pens.get(nullptr), nullptr);
  EXPECT_EQ(pens.get(reinterpret_cast<void*>(0x10FF0001)), nullptr);  // right kind, wrong generation
}

TEST(HandleTable, AHandleTellsItsKindFromItsValueAlone) {
  HandleTable<int> contexts{HandleKind::DeviceContext};
  void* dc = contexts.add(std::make_unique<int>(1));
  EXPECT_EQ(handle_kind(dc), HandleKind::DeviceContext);
  contexts.remove(dc);
  EXPECT_EQ(handle_kind(dc), HandleKind::DeviceContext);  // still, after the object is gone

  // The values are those a traced program prints, the same on 32-bit and
  // 64-bit targets, so they stay as they are.
  const struct {
    std::uintptr_t value;
    HandleKind kind;
  } cases[] = {
      {0, HandleKind::None},
      {0x10010009, HandleKind::DrawingObject},
      {0x20010001, HandleKind::DeviceContext},
      {0x30010001, HandleKind::Window},
      {0x40010001, HandleKind::Icon},
      {0x20010000, HandleKind::None},  // slot 0: no handle
      {0x50010001, HandleKind::None},  // beyond the last kind
      {0x00010001, HandleKind::None},  // no kind
  };
  for (const auto& c : cases) {
    EXPECT_EQ(handle_kind(reinterpret_cast<void*>(c.value)), c.kind) << std::hex << c.value;
  }
  HandleTable<int> objects{HandleKind::DrawingObject};
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(objects.add(std::make_unique<int>(2))), 0x10010001u);
}

TEST(HandleTable, HandleValuesFitIn32BitsThroughEveryGeneration) {
  // The generation wraps past its 12 bits without reaching 0 or the kind.
  HandleTable<int> windows{HandleKind::Window};
  void* h = windows.add(std::make_unique<int>(0));
  for (int i = 0; i < 5000; ++i) {
    const auto v = reinterpret_cast<std::uintptr_t>(h);
    ASSERT_LE(v, 0xFFFFFFFFu) << "after " << i << " reuses";
    ASSERT_NE((v >> 16) & 0xFFF, 0u) << "generation 0 after " << i << " reuses";
    ASSERT_EQ(handle_kind(h), HandleKind::Window) << std::hex << v;
    windows.remove(h);
    h = windows.add(std::make_unique<int>(i));
  }
}
