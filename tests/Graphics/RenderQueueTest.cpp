#include "Engine/Graphics/RenderQueue.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A part that takes its key and order when asked to prepare, and notes when it draws.
class FakePart : public RenderQueueObjectPart {
public:
  FakePart(std::string name, int32_t key, int32_t order, std::vector<std::string>& drawn)
      : m_Name(std::move(name)), m_Key(key), m_Order(order), m_Drawn(drawn) {}
  void Render() override { m_Drawn.push_back(m_Name); }
  void PrepareSort() override {
    m_SortKey = m_Key;
    m_SortOrder = m_Order;
  }

private:
  std::string m_Name;
  int32_t m_Key, m_Order;
  std::vector<std::string>& m_Drawn;
};

class FakeObject : public RenderQueueObject {
public:
  void Add(FakePart* part) { m_Parts.push_back(part); }
  int GetPartCount() override { return static_cast<int>(m_Parts.size()); }
  RenderQueueObjectPart* GetPart(int index) override { return m_Parts[index]; }

private:
  std::vector<FakePart*> m_Parts;
};

}  // namespace

TEST(RenderQueue, DrawsByKeyThenOrderAfterPreparing) {
  std::vector<std::string> drawn;
  // Keys and orders are only known once the parts prepare; before that all are 0.
  FakePart far("far", 1, 900, drawn), near("near", 1, 100, drawn), sky("sky", 0, 5000, drawn),
      behind("behind", 1, -50, drawn), first("first", -2, 7, drawn), late("late", 3, -1000000, drawn);
  FakeObject scene;
  for (FakePart* part : {&far, &near, &sky, &behind, &first, &late}) scene.Add(part);
  RenderQueue queue;
  queue.AddObject(scene);
  ASSERT_EQ(queue.GetParts().size(), 6u);
  EXPECT_EQ(queue.GetParts()[0], &far);  // appended part 0 first

  queue.Render();
  EXPECT_EQ(drawn, (std::vector<std::string>{"first", "sky", "behind", "near", "far", "late"}));
}

TEST(RenderQueue, ComparesKeyAndOrderAsSignedWords) {
  std::vector<std::string> drawn;
  struct Case {
    int32_t keyA, orderA, keyB, orderB;
    bool less;
  };
  const Case cases[] = {
      {0, 5, 0, 6, true},
      {0, 6, 0, 5, false},
      {0, 5, 0, 5, false},
      {-1, 1000, 0, -1000, true},   // a smaller key wins whatever the order
      {INT32_MIN, 0, INT32_MAX, 0, true},
      {2, INT32_MIN, 2, -1, true},
  };
  for (const Case& c : cases) {
    FakePart a("a", c.keyA, c.orderA, drawn), b("b", c.keyB, c.orderB, drawn);
    a.PrepareSort();
    b.PrepareSort();
    EXPECT_EQ(RenderQueue::ComparePartsLess(&a, &b), c.less)
        << c.keyA << "/" << c.orderA << " against " << c.keyB << "/" << c.orderB;
  }
}

TEST(RenderQueue, RemovesTheFirstEntryOfEachPartKeepingTheOrder) {
  std::vector<std::string> drawn;
  FakePart a("a", 0, 0, drawn), b("b", 0, 0, drawn), c("c", 0, 0, drawn), d("d", 0, 0, drawn);
  FakeObject first, second, stranger;
  first.Add(&a);
  first.Add(&b);
  second.Add(&c);
  second.Add(&a);  // a part listed twice
  second.Add(&d);
  stranger.Add(&d);
  RenderQueue queue;
  queue.AddObject(first);
  queue.AddObject(second);  // a b c a d

  queue.RemoveObject(first);  // the first a and b
  EXPECT_EQ(queue.GetParts(), (std::vector<RenderQueueObjectPart*>{&c, &a, &d}));
  FakeObject empty;
  queue.RemoveObject(empty);
  queue.RemoveObject(first);  // a again, b no longer there
  EXPECT_EQ(queue.GetParts(), (std::vector<RenderQueueObjectPart*>{&c, &d}));
  queue.RemoveObject(stranger);
  EXPECT_EQ(queue.GetParts(), (std::vector<RenderQueueObjectPart*>{&c}));
}
