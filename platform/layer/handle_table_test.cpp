#include "layer/handle_table.h"

#include <gtest/gtest.h>

using layer::HandleTable;
using layer::HandleTag;

TEST(HandleTable, DeletedHandlesNeverReachLaterObjects) {
  HandleTable<int> t{HandleTag::Icon};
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
  HandleTable<int> pens{HandleTag::GdiObject};
  HandleTable<int> windows{HandleTag::Window};
  void* p = pens.add(std::make_unique<int>(1));
  void* w = windows.add(std::make_unique<int>(2));
  EXPECT_EQ(windows.get(p), nullptr);
  EXPECT_EQ(pens.get(w), nullptr);
  EXPECT_EQ(pens.get(nullptr), nullptr);
  EXPECT_EQ(pens.get(reinterpret_cast<void*>(0x010000FF0001)), nullptr);  // right tag, wrong generation
}
