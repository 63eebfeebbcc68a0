/*
 * Exercises the MFC-style containers of afxcoll.h: arrays, linked lists, hash maps and their
 * string and typed-pointer forms. The steps within a test build on one another, so an expectation
 * rests on the calls before it. Lists and maps are walked by a POSITION that the get-next calls
 * move on and that becomes null after the last entry. Element access outside the bounds is
 * expected to throw std::out_of_range, while a search that finds nothing returns null or FALSE.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mfc/afxcoll.h"

namespace {

TEST(CArray, SizeInsertRemoveLikeMfc) {
  CArray<int, int> a;
  EXPECT_TRUE(a.IsEmpty());
  EXPECT_EQ(a.Add(1), 0);
  EXPECT_EQ(a.Add(2), 1);
  a.SetSize(4);  // grows with zeros
  ASSERT_EQ(a.GetSize(), 4);
  EXPECT_EQ(a[2], 0);
  EXPECT_EQ(a.GetUpperBound(), 3);
  // Two copies of 9 go in at index 1: {1, 2, 0, 0} grows to six elements and the 2 moves to index
  // 3.
  a.InsertAt(1, 9, 2);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 9, 9, 2, 0, 0}));
  a.InsertAt(8, 7);  // beyond the end: grows to the index first
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 9, 9, 2, 0, 0, 0, 0, 7}));
  a.RemoveAt(1, 2);
  a.RemoveAt(a.GetUpperBound());
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 0, 0, 0, 0}));
  a.SetSize(2);
  a.SetAtGrow(4, 5);
  EXPECT_EQ(std::vector<int>(a.begin(), a.end()), (std::vector<int>{1, 2, 0, 0, 5}));
  a.SetAtGrow(a.GetSize(), a[0]);  // the element passed may live in the array itself
  EXPECT_EQ(a[5], 1);
  EXPECT_THROW(a.GetAt(6), std::out_of_range);
  // Index 5 is the last of six, so removing two from there runs one past the end. The failed call
  // must leave all six elements in place, as the result of Append below shows.
  EXPECT_THROW(a.RemoveAt(5, 2), std::out_of_range);
  EXPECT_THROW(a.SetAt(-1, 0), std::out_of_range);
  CArray<int, int> b;
  b.Copy(a);
  // Append returns the index of the first element added, which is the old size 6.
  EXPECT_EQ(b.Append(a), 6);
  EXPECT_EQ(b.GetSize(), 12);
  // The array is source and target at once: its 12 elements become 24, so the source count has to
  // be taken before the array grows.
  b.InsertAt(0, &b);
  EXPECT_EQ(b.GetSize(), 24);
  a.RemoveAll();
  EXPECT_EQ(a.GetCount(), 0);
}

TEST(CArray, NamedAndTypedArrays) {
  CStringArray names;
  names.Add(u"one");
  names.Add(CString(u"two"));
  EXPECT_EQ(names.GetAt(1), u"two");
  names[0] = u"uno";
  EXPECT_EQ(names[0], u"uno");
  struct Item : CObject {
    int id;
    explicit Item(int i) : id(i) {}
  };
  Item i1(1), i2(2);
  // The array holds the addresses of i1 and i2, and the typed form hands them back as Item*
  // without a cast.
  CTypedPtrArray<CObArray, Item*> items;
  items.Add(&i1);
  items.Add(&i2);
  EXPECT_EQ(items[1]->id, 2);
  EXPECT_EQ(items.GetAt(0), &i1);
  CUIntArray ints;
  ints.Add(4000000000u);
  EXPECT_EQ(ints[0], 4000000000u);
}

TEST(CList, PositionsWalkBothWays) {
  CList<int, int> l;
  const POSITION p2 = l.AddTail(2);
  l.AddHead(1);
  l.AddTail(4);
  // p2 still names the 2 after AddHead has put 1 in front of it, so 3 lands between 2 and 4.
  l.InsertAfter(p2, 3);
  l.InsertBefore(l.GetHeadPosition(), 0);
  std::vector<int> forward, backward;
  for (POSITION p = l.GetHeadPosition(); p;) forward.push_back(l.GetNext(p));
  for (POSITION p = l.GetTailPosition(); p;) backward.push_back(l.GetPrev(p));
  EXPECT_EQ(forward, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(backward, (std::vector<int>{4, 3, 2, 1, 0}));
  EXPECT_EQ(l.GetAt(l.Find(3)), 3);
  // The search begins after the given position, and the list holds a single 3, so there is no
  // second match.
  EXPECT_EQ(l.Find(3, l.Find(3)), nullptr);
  EXPECT_EQ(l.GetAt(l.FindIndex(4)), 4);
  EXPECT_EQ(l.FindIndex(5), nullptr);
  // Removing while walking: take the position before advancing.
  for (POSITION p = l.GetHeadPosition(); p;) {
    const POSITION at = p;
    // The values 1 and 3 are odd and go; 0, 2 and 4 stay, which gives the count of 3 below.
    if (l.GetNext(p) % 2) l.RemoveAt(at);
  }
  EXPECT_EQ(l.GetCount(), 3);
  EXPECT_EQ(l.RemoveHead(), 0);
  EXPECT_EQ(l.RemoveTail(), 4);
  EXPECT_EQ(l.GetHead(), 2);
  // The list is appended to itself: the one element left, 2, becomes two, so the copying must end
  // at the old tail.
  l.AddTail(&l);
  EXPECT_EQ(l.GetCount(), 2);
  l.RemoveAll();
  EXPECT_TRUE(l.IsEmpty());
  EXPECT_THROW(l.GetHead(), std::out_of_range);
  CStringList strings;
  strings.AddTail(u"a");
  EXPECT_EQ(strings.GetHead(), u"a");
}

TEST(CMap, LookupSetAtRemoveKey) {
  CMap<int, int, int, int> m;
  int v = -1;
  EXPECT_FALSE(m.Lookup(5, v));
  EXPECT_EQ(m.GetStartPosition(), nullptr);
  m.SetAt(5, 50);
  m[6] = 60;
  EXPECT_EQ(m[7], 0);  // operator[] enters an absent key with a default value
  EXPECT_EQ(m.GetCount(), 3);
  ASSERT_TRUE(m.Lookup(5, v));
  EXPECT_EQ(v, 50);
  m.SetAt(5, 55);  // replaces
  EXPECT_EQ(m.GetCount(), 3);
  EXPECT_EQ(m.PLookup(5)->value, 55);
  EXPECT_TRUE(m.RemoveKey(5));
  EXPECT_FALSE(m.RemoveKey(5));
  EXPECT_FALSE(m.Lookup(5, v));
  EXPECT_EQ(m.PLookup(5), nullptr);
  EXPECT_EQ(m.GetCount(), 2);
  m.RemoveAll();
  EXPECT_TRUE(m.IsEmpty());
  EXPECT_FALSE(m.RemoveKey(6));
}

TEST(CMap, IteratesInMfcBucketOrder) {
  // Keys 5, 22 and 39 share bucket 4 of the default 17 buckets; a bucket lists its newest
  // entry first.
  CMap<int, int, int, int> m;
  EXPECT_EQ(m.GetHashTableSize(), 17u);
  // Key 2 is entered after key 1 but comes out before it: the walk goes by bucket, and entry order
  // matters just inside a bucket.
  for (int k : {5, 22, 39, 1, 2, 100, -7}) m[k] = k * 10;
  std::vector<int> order;
  POSITION p = m.GetStartPosition();
  while (p) {
    int k, value;
    m.GetNextAssoc(p, k, value);
    EXPECT_EQ(value, k * 10);
    order.push_back(k);
  }
  EXPECT_EQ(order, (std::vector<int>{39, 22, 5, 2, 1, 100, -7}));
  std::vector<int> viaPairs;
  for (auto* pair = m.PGetFirstAssoc(); pair; pair = m.PGetNextAssoc(pair)) viaPairs.push_back(pair->key);
  EXPECT_EQ(viaPairs, order);

  m.RemoveAll();
  // With a single bucket the three keys collide, so newest first gives 3, 2, 1. The map is emptied
  // before its table is set up anew.
  m.InitHashTable(1);
  for (int k : {1, 2, 3}) m[k] = k;
  order.clear();
  for (p = m.GetStartPosition(); p;) {
    int k, value;
    m.GetNextAssoc(p, k, value);
    order.push_back(k);
  }
  EXPECT_EQ(order, (std::vector<int>{3, 2, 1}));
}

TEST(CMap, StringKeysHashLikeMfc) {
  EXPECT_EQ(HashKey<LPCTSTR>(u""), 0u);
  EXPECT_EQ(HashKey<LPCTSTR>(u"a"), 97u);
  // The hash so far is multiplied by 33 and the next character code added: 97 * 33 + 98 = 3299.
  EXPECT_EQ(HashKey<LPCTSTR>(u"ab"), 97u * 33 + 98);
  CMapStringToPtr m;
  int x = 0, y = 0;
  m.SetAt(u"Info", &x);
  m[CString(u"Import")] = &y;
  void* p = nullptr;
  ASSERT_TRUE(m.Lookup(u"Info", p));
  EXPECT_EQ(p, &x);
  EXPECT_FALSE(m.Lookup(u"info", p));  // keys compare exactly
  EXPECT_TRUE(m.RemoveKey(u"Import"));
  EXPECT_EQ(m.GetCount(), 1);
  CMapStringToString texts;
  texts[u"k"] = u"v";
  CString value;
  EXPECT_TRUE(texts.Lookup(u"k", value));
  EXPECT_EQ(value, u"v");
  CTypedPtrMap<CMapStringToPtr, CString, int*> typed;
  typed.SetAt(u"x", &x);
  int* q = nullptr;
  EXPECT_TRUE(typed.Lookup(u"x", q));
  EXPECT_EQ(q, &x);
  // The map has one entry, so a single step hands it out and leaves pos null.
  POSITION pos = typed.GetStartPosition();
  CString key;
  typed.GetNextAssoc(pos, key, q);
  EXPECT_EQ(key, u"x");
  EXPECT_EQ(pos, nullptr);
}

}  // namespace
