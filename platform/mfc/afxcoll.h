// MFC's collections with their member names and semantics: CArray, CList (POSITION), CMap
// (MFC's hashing, bucket order of iteration), and the named and typed-pointer forms.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <utility>
#include <vector>

#include "platform/mfc/afxobject.h"
#include "platform/mfc/afxstr.h"

// Provides array, linked list and hash map templates, then thin classes that fix their element
// types, then templates that cast stored pointers to a caller's type. The array wraps a
// std::vector; the list and the map own individually allocated nodes. A POSITION is the address of
// such a node in disguise, cast back by the container that issued it, so it is good only for that
// container and only while the element exists. Bad indices and positions end in
// AfxThrowInvalidArgException, while failed searches return null or FALSE.
struct KelmotPositionTag;
typedef KelmotPositionTag* POSITION;
// An address no node can have. It marks a map iteration that has not begun, as distinct from null,
// which means finished or empty.
#define BEFORE_START_POSITION (reinterpret_cast<POSITION>(static_cast<intptr_t>(-1)))

// Raises a standard exception, so handlers must catch std::out_of_range or one of its bases rather
// than a CException pointer.
[[noreturn]] inline void AfxThrowInvalidArgException() {
  throw std::out_of_range("collection index out of range");
}

// ---------------------------------------------------------------- CArray

template <class TYPE, class ARG_TYPE = const TYPE&>
class CArray : public CObject {
 public:
  CArray() = default;

  INT_PTR GetSize() const { return static_cast<INT_PTR>(v_.size()); }
  INT_PTR GetCount() const { return GetSize(); }
  BOOL IsEmpty() const { return v_.empty(); }
  // Gives -1 for an empty array, so a loop up to and including it needs a signed index to run zero
  // times.
  INT_PTR GetUpperBound() const { return GetSize() - 1; }
  // Grows with default (zero) values or cuts; growBy is a capacity hint only.
  void SetSize(INT_PTR newSize, INT_PTR growBy = -1) {
    // Must come before the cast: -1 as a size_t would ask for an enormous array.
    if (newSize < 0) AfxThrowInvalidArgException();
    v_.resize(static_cast<size_t>(newSize));
  }
  void FreeExtra() { v_.shrink_to_fit(); }
  // Keeps the allocated capacity for refilling; FreeExtra asks for it to be given back.
  void RemoveAll() { v_.clear(); }

  const TYPE& GetAt(INT_PTR i) const { return v_.at(check(i)); }
  TYPE& GetAt(INT_PTR i) { return v_.at(check(i)); }
  void SetAt(INT_PTR i, ARG_TYPE e) { v_.at(check(i)) = e; }
  TYPE& ElementAt(INT_PTR i) { return v_.at(check(i)); }
  const TYPE& ElementAt(INT_PTR i) const { return v_.at(check(i)); }
  const TYPE* GetData() const { return v_.data(); }
  // The pointer is good until the array next grows or is reallocated, and must not be dereferenced
  // when the array is empty.
  TYPE* GetData() { return v_.data(); }
  const TYPE& operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return ElementAt(i); }

  // Setting index 5 in an array of 2 resizes it to 6: elements 2 to 4 get default values and
  // element 5 gets e. Within the present size it only overwrites.
  void SetAtGrow(INT_PTR i, ARG_TYPE e) {
    if (i < 0) AfxThrowInvalidArgException();
    if (i >= GetSize()) {
      TYPE copy(e);  // e may refer into the array
      v_.resize(static_cast<size_t>(i) + 1);
      v_[static_cast<size_t>(i)] = std::move(copy);
    } else {
      v_[static_cast<size_t>(i)] = e;
    }
  }
  INT_PTR Add(ARG_TYPE e) {
    // Builds the element before the vector can reallocate, since e may point into it. It also
    // converts when ARG_TYPE differs from TYPE, as with a CString made from an LPCTSTR.
    TYPE copy(e);
    v_.push_back(std::move(copy));
    return GetSize() - 1;
  }
  INT_PTR Append(const CArray& src) {
    const INT_PTR old = GetSize();
    // A vector may not insert a range of its own elements into itself, so appending an array to
    // itself goes through a copy.
    if (&src == this) {
      std::vector<TYPE> copy(v_);
      v_.insert(v_.end(), copy.begin(), copy.end());
    } else {
      v_.insert(v_.end(), src.v_.begin(), src.v_.end());
    }
    // The old size is the index of the first appended element.
    return old;
  }
  void Copy(const CArray& src) {
    if (&src != this) v_ = src.v_;
  }
  // Inserting beyond the end first grows the array to the index, as MFC does.
  void InsertAt(INT_PTR i, ARG_TYPE e, INT_PTR count = 1) {
    if (i < 0 || count < 0) AfxThrowInvalidArgException();
    TYPE copy(e);
    // For an array of 2, inserting 2 copies at 5 first resizes to 5, then puts them at 5 and 6,
    // for a final size of 7. Even a count of 0 leaves the array grown to i.
    if (i > GetSize()) v_.resize(static_cast<size_t>(i));
    v_.insert(v_.begin() + i, static_cast<size_t>(count), copy);
  }
  void InsertAt(INT_PTR start, const CArray* src) {
    if (!src || start < 0) AfxThrowInvalidArgException();
    // Copied before the resize so that src may be this array.
    std::vector<TYPE> copy(src->v_);
    if (start > GetSize()) v_.resize(static_cast<size_t>(start));
    v_.insert(v_.begin() + start, copy.begin(), copy.end());
  }
  void RemoveAt(INT_PTR i, INT_PTR count = 1) {
    // The whole range must exist; removing 0 elements at the very end is allowed. Later elements
    // move down, so a loop that removes by index should run from the top.
    if (i < 0 || count < 0 || i + count > GetSize()) AfxThrowInvalidArgException();
    v_.erase(v_.begin() + i, v_.begin() + i + count);
  }

  // For range-for and the standard algorithms.
  auto begin() { return v_.begin(); }
  auto end() { return v_.end(); }
  auto begin() const { return v_.begin(); }
  auto end() const { return v_.end(); }

 private:
  // Rejects negative indices before they turn into large unsigned ones.
  size_t check(INT_PTR i) const {
    if (i < 0 || i >= GetSize()) AfxThrowInvalidArgException();
    return static_cast<size_t>(i);
  }
  std::vector<TYPE> v_;
};

// ---------------------------------------------------------------- CList

template <class TYPE, class ARG_TYPE = const TYPE&>
class CList : public CObject {
  // An aggregate: insertBefore fills it by brace initialisation, so the order next, prev, data
  // matters.
  struct Node {
    Node* next;
    Node* prev;
    TYPE data;
  };
  static Node* node(POSITION p) { return reinterpret_cast<Node*>(p); }
  static POSITION pos(Node* n) { return reinterpret_cast<POSITION>(n); }

 public:
  // The block size is accepted for MFC's signature and not used; nodes are allocated one at a
  // time.
  explicit CList(INT_PTR blockSize = 10) {}
  ~CList() override { RemoveAll(); }

  INT_PTR GetCount() const { return count_; }
  INT_PTR GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }

  TYPE& GetHead() { return nonEmpty(head_)->data; }
  const TYPE& GetHead() const { return nonEmpty(head_)->data; }
  TYPE& GetTail() { return nonEmpty(tail_)->data; }
  const TYPE& GetTail() const { return nonEmpty(tail_)->data; }

  TYPE RemoveHead() {
    Node* n = nonEmpty(head_);
    // The value is moved out first because unlink deletes the node.
    TYPE v = std::move(n->data);
    unlink(n);
    return v;
  }
  TYPE RemoveTail() {
    Node* n = nonEmpty(tail_);
    TYPE v = std::move(n->data);
    unlink(n);
    return v;
  }
  POSITION AddHead(ARG_TYPE e) { return pos(insertBefore(head_, e)); }
  POSITION AddTail(ARG_TYPE e) { return pos(insertBefore(nullptr, e)); }
  void AddHead(const CList* other) {
    // The copy allows other to be this list, and walking it from the tail keeps its order: putting
    // 1, 2 ahead of 3 adds 2, then 1, and gives 1, 2, 3. A null other leaves the copy empty, so
    // nothing is added.
    CList copy;
    copy.AddTail(other);
    for (Node* n = copy.tail_; n; n = n->prev) AddHead(n->data);
  }
  void AddTail(const CList* other) {
    if (!other) return;
    const INT_PTR n = other->count_;  // other may be this list
    Node* it = other->head_;
    for (INT_PTR k = 0; k < n; ++k, it = it->next) AddTail(it->data);
  }
  void RemoveAll() {
    while (head_) unlink(head_);
  }

  POSITION GetHeadPosition() const { return pos(head_); }
  POSITION GetTailPosition() const { return pos(tail_); }
  // Returns the element at p and moves p to the following one, or to null after the last. To
  // remove while walking, save p before the call and pass the saved value to RemoveAt; p already
  // points past that node.
  TYPE& GetNext(POSITION& p) {
    Node* n = valid(p);
    p = pos(n->next);
    return n->data;
  }
  const TYPE& GetNext(POSITION& p) const {
    Node* n = valid(p);
    p = pos(n->next);
    return n->data;
  }
  TYPE& GetPrev(POSITION& p) {
    Node* n = valid(p);
    p = pos(n->prev);
    return n->data;
  }
  const TYPE& GetPrev(POSITION& p) const {
    Node* n = valid(p);
    p = pos(n->prev);
    return n->data;
  }
  TYPE& GetAt(POSITION p) { return valid(p)->data; }
  const TYPE& GetAt(POSITION p) const { return valid(p)->data; }
  void SetAt(POSITION p, ARG_TYPE e) { valid(p)->data = e; }
  void RemoveAt(POSITION p) { unlink(valid(p)); }
  // A null position means the head here and the tail in InsertAfter, so both also work on an empty
  // list.
  POSITION InsertBefore(POSITION p, ARG_TYPE e) { return pos(insertBefore(p ? valid(p) : head_, e)); }
  POSITION InsertAfter(POSITION p, ARG_TYPE e) {
    Node* n = p ? valid(p) : tail_;
    return pos(insertBefore(n ? n->next : nullptr, e));
  }
  // Compares with operator==; starts after startAfter, or at the head.
  POSITION Find(ARG_TYPE value, POSITION startAfter = nullptr) const {
    // The search resumes behind startAfter, so passing the last hit finds the next match instead
    // of the same one.
    for (Node* n = startAfter ? valid(startAfter)->next : head_; n; n = n->next)
      if (n->data == value) return pos(n);
    return nullptr;
  }
  POSITION FindIndex(INT_PTR index) const {
    // An index out of range gives null here, not an exception as in CArray.
    if (index < 0 || index >= count_) return nullptr;
    Node* n = head_;
    while (index--) n = n->next;
    return pos(n);
  }

  // The list owns its nodes through raw pointers; a memberwise copy would delete them twice.
  CList(const CList&) = delete;
  CList& operator=(const CList&) = delete;

 private:
  // Catches null and the start marker only. A position whose element has been removed is not
  // recognised, so callers must drop it.
  static Node* valid(POSITION p) {
    if (!p || p == BEFORE_START_POSITION) AfxThrowInvalidArgException();
    return node(p);
  }
  static Node* nonEmpty(Node* n) {
    if (!n) AfxThrowInvalidArgException();
    return n;
  }
  Node* insertBefore(Node* before, ARG_TYPE e) {
    // The node is complete, with e copied, before a link changes: e may refer to an element of
    // this list, and a copy that throws leaves the list as it was. A null before means append, so
    // prev is the old tail.
    Node* n = new Node{before, before ? before->prev : tail_, TYPE(e)};
    if (n->prev)
      n->prev->next = n;
    else
      head_ = n;
    if (before)
      before->prev = n;
    else
      tail_ = n;
    ++count_;
    return n;
  }
  // Each conditional picks the pointer to be redirected: the neighbour's link or, at an end of the
  // list, head_ or tail_. Removing the only node sets both to null.
  void unlink(Node* n) {
    (n->prev ? n->prev->next : head_) = n->next;
    (n->next ? n->next->prev : tail_) = n->prev;
    --count_;
    delete n;
  }
  Node* head_ = nullptr;
  Node* tail_ = nullptr;
  INT_PTR count_ = 0;
};

// ---------------------------------------------------------------- hashing

// MFC's hash functions; a program may specialise HashKey for its own key types.
template <class ARG_KEY>
inline UINT HashKey(ARG_KEY key) {
  // Park-Miller on the key's 32-bit value, as MFC does for integral keys.
  const int32_t k = static_cast<int32_t>(static_cast<intptr_t>(key));
  // Schrage's split of 16807 * k modulo 2147483647, with 2147483647 = 16807 * 127773 + 2836, which
  // keeps the intermediate values small.
  int64_t quot = k / 127773, rem = k % 127773;
  int64_t h = 16807 * rem - 2836 * quot;
  // Brings a negative result back into range. For k = 127773, quot is 1 and rem 0, so h is -2836
  // and becomes 2147480811; k = 1 gives 16807 without it.
  if (h < 0) h += 2147483647;
  return static_cast<UINT>(h);
}
template <>
inline UINT HashKey<LPCTSTR>(LPCTSTR key) {
  // Each step multiplies by 33 and adds the character, wrapping in 32 bits: "ab" gives 97 * 33 +
  // 98 = 3299. A null pointer hashes like an empty string.
  UINT h = 0;
  if (key)
    while (*key) h = (h << 5) + h + static_cast<UINT>(*key++);
  return h;
}
template <>
inline UINT HashKey<const CString&>(const CString& key) {
  // Goes through the LPCTSTR version so that equal text hashes alike whichever key type the map
  // uses.
  return HashKey<LPCTSTR>(key.GetString());
}
template <>
inline UINT HashKey<CString>(CString key) {
  return HashKey<LPCTSTR>(key.GetString());
}
template <>
inline UINT HashKey<void*>(void* key) {
  // Drops the low four bits, which vary little between aligned addresses: 0x1230 gives 0x123.
  // Addresses that collide are still told apart by the key comparison.
  return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
}
template <>
inline UINT HashKey<const void*>(const void* key) {
  return static_cast<UINT>(reinterpret_cast<uintptr_t>(key) >> 4);
}

// ---------------------------------------------------------------- CMap

template <class KEY, class ARG_KEY, class VALUE, class ARG_VALUE>
class CMap : public CObject {
 public:
  class CPair {
   public:
    // Const because changing a key in place would leave the entry in the wrong bucket.
    const KEY key;
    VALUE value;

   protected:
    // Value-initialises, so a fresh entry holds 0 or null for plain types. Being protected, it
    // keeps callers from making pairs of their own, and nextAssoc relies on a pair being a CAssoc.
    explicit CPair(ARG_KEY k) : key(k), value() {}
  };

 private:
  class CAssoc : public CPair {
   public:
    explicit CAssoc(ARG_KEY k) : CPair(k) {}
    CAssoc* pNext = nullptr;
    // The full hash, not the bucket: find compares it before the costlier key comparison, and
    // nextAssoc derives the bucket from it.
    UINT nHashValue = 0;
  };

 public:
  typedef KEY KeyType;
  typedef VALUE ValueType;

  explicit CMap(INT_PTR blockSize = 10) {}
  ~CMap() override { RemoveAll(); }

  INT_PTR GetCount() const { return count_; }
  INT_PTR GetSize() const { return count_; }
  BOOL IsEmpty() const { return count_ == 0; }

  BOOL Lookup(ARG_KEY key, VALUE& value) const {
    UINT bucket, hash;
    CAssoc* a = find(key, bucket, hash);
    if (!a) return FALSE;
    // Reached only on a hit; a miss leaves the caller's value untouched.
    value = a->value;
    return TRUE;
  }
  const CPair* PLookup(ARG_KEY key) const {
    UINT bucket, hash;
    return find(key, bucket, hash);
  }
  CPair* PLookup(ARG_KEY key) {
    UINT bucket, hash;
    return find(key, bucket, hash);
  }
  // Enters the key with a default value when absent.
  VALUE& operator[](ARG_KEY key) {
    UINT bucket, hash;
    CAssoc* a = find(key, bucket, hash);
    if (a) return a->value;
    // The table is allocated at the first insertion. The map is empty then, so InitHashTable
    // accepts the call, and it keeps the same size_.
    if (table_.empty()) {
      InitHashTable(size_);
      bucket = hash % size_;
    }
    a = new CAssoc(key);
    a->nHashValue = hash;
    // New entries go to the front of the chain. With 17 buckets, integer keys 1 and 18 both land
    // in bucket 11, so after inserting 1 and then 18, iteration meets 18 first.
    a->pNext = table_[bucket];
    table_[bucket] = a;
    ++count_;
    return a->value;
  }
  // An existing key gets its value overwritten and the count stays the same.
  void SetAt(ARG_KEY key, ARG_VALUE value) { (*this)[key] = value; }
  BOOL RemoveKey(ARG_KEY key) {
    if (table_.empty()) return FALSE;
    const UINT hash = HashKey<ARG_KEY>(key);
    // Points at whichever pointer leads to the current entry, the bucket's head or a predecessor's
    // pNext, so one assignment unlinks either.
    CAssoc** link = &table_[hash % size_];
    for (CAssoc* a = *link; a; link = &a->pNext, a = a->pNext) {
      if (a->nHashValue == hash && equal(a->key, key)) {
        *link = a->pNext;
        delete a;
        --count_;
        return TRUE;
      }
    }
    return FALSE;
  }
  void RemoveAll() {
    // The reference lets the loop advance the bucket's own pointer while deleting its chain.
    // Afterwards size_ is kept and the next insertion allocates the table again.
    for (CAssoc*& head : table_) {
      while (head) {
        CAssoc* next = head->pNext;
        delete head;
        head = next;
      }
    }
    table_.clear();
    count_ = 0;
  }

  // Iteration runs bucket by bucket, newest entry of a bucket first (MFC's order).
  POSITION GetStartPosition() const { return count_ == 0 ? nullptr : BEFORE_START_POSITION; }
  // The position has already moved on when this returns, so the entry just returned may be removed
  // during the walk. Removing the one next stands for would break it.
  void GetNextAssoc(POSITION& next, KEY& key, VALUE& value) const {
    CAssoc* a = advance(next);
    key = a->key;
    value = a->value;
  }
  const CPair* PGetFirstAssoc() const { return firstAssoc(); }
  CPair* PGetFirstAssoc() { return firstAssoc(); }
  const CPair* PGetNextAssoc(const CPair* pair) const { return nextAssoc(pair); }
  CPair* PGetNextAssoc(const CPair* pair) { return nextAssoc(pair); }

  UINT GetHashTableSize() const { return size_; }
  // Takes effect when the map is empty (MFC asserts otherwise; here the size is kept).
  void InitHashTable(UINT hashSize, BOOL allocNow = TRUE) {
    // The table does not grow by itself, so chains lengthen as entries are added; a map expected
    // to be large needs a suitable size set before its first entry.
    if (count_ != 0 || hashSize == 0) return;
    size_ = hashSize;
    // Allocated at once whatever allocNow says.
    table_.assign(size_, nullptr);
  }

  CMap(const CMap&) = delete;
  CMap& operator=(const CMap&) = delete;

 private:
  // Uses the key type's own ==, so a CString key is compared with an LPCTSTR by text. HashKey must
  // give equal hashes for keys that are equal here.
  static bool equal(const KEY& a, ARG_KEY b) { return a == b; }

  // Fills in bucket and hash even when it finds nothing, because operator[] needs them to enter
  // the key.
  CAssoc* find(ARG_KEY key, UINT& bucket, UINT& hash) const {
    hash = HashKey<ARG_KEY>(key);
    bucket = hash % size_;
    if (table_.empty()) return nullptr;
    for (CAssoc* a = table_[bucket]; a; a = a->pNext)
      if (a->nHashValue == hash && equal(a->key, key)) return a;
    return nullptr;
  }
  // Finds the first occupied bucket at or after the given one; a number past the table gives null,
  // which ends the iteration.
  CAssoc* firstFrom(UINT bucket) const {
    for (; bucket < table_.size(); ++bucket)
      if (table_[bucket]) return table_[bucket];
    return nullptr;
  }
  CAssoc* firstAssoc() const { return count_ ? firstFrom(0) : nullptr; }
  CAssoc* nextAssoc(const CPair* pair) const {
    const CAssoc* a = static_cast<const CAssoc*>(pair);
    if (!a) return nullptr;
    // At the end of a chain the stored hash gives the current bucket and the search continues one
    // further on: an entry in bucket 11 is followed by the first one found from bucket 12.
    return a->pNext ? a->pNext : firstFrom(a->nHashValue % size_ + 1);
  }
  CAssoc* advance(POSITION& next) const {
    CAssoc* a = next == BEFORE_START_POSITION ? firstAssoc() : reinterpret_cast<CAssoc*>(next);
    // Hit when called with null, after the end of a walk, or on an empty map.
    if (!a) AfxThrowInvalidArgException();
    // The following entry is worked out before the current one is handed out, which is what lets
    // the caller remove it.
    next = reinterpret_cast<POSITION>(nextAssoc(a));
    return a;
  }

  std::vector<CAssoc*> table_;
  UINT size_ = 17;
  INT_PTR count_ = 0;
};

// ---------------------------------------------------------------- named collections

class CStringArray : public CArray<CString, LPCTSTR> {
 public:
  // Declaring Add here hides the base's version; the second overload lets a CString be passed
  // without relying on its conversion, and both store a new CString.
  INT_PTR Add(LPCTSTR s) { return CArray::Add(s); }
  INT_PTR Add(const CString& s) { return CArray::Add(s.GetString()); }
};
// Holds bare pointers: RemoveAll and the destructor drop them without deleting the objects, so the
// owner must do that first. The other pointer collections below work the same way.
class CPtrArray : public CArray<void*, void*> {};
class CObArray : public CArray<CObject*, CObject*> {};
class CUIntArray : public CArray<UINT, UINT> {};
class CDWordArray : public CArray<DWORD, DWORD> {};
class CWordArray : public CArray<WORD, WORD> {};
class CByteArray : public CArray<BYTE, BYTE> {};

class CStringList : public CList<CString, LPCTSTR> {};
class CPtrList : public CList<void*, void*> {};
class CObList : public CList<CObject*, CObject*> {};

// The key is stored as a CString, so the caller's text buffer need not outlive the call.
class CMapStringToPtr : public CMap<CString, LPCTSTR, void*, void*> {};
class CMapStringToString : public CMap<CString, LPCTSTR, CString, LPCTSTR> {};
class CMapStringToOb : public CMap<CString, LPCTSTR, CObject*, CObject*> {};
class CMapPtrToPtr : public CMap<void*, void*, void*, void*> {};
class CMapPtrToWord : public CMap<void*, void*, WORD, WORD> {};
class CMapWordToPtr : public CMap<WORD, WORD, void*, void*> {};
class CMapWordToOb : public CMap<WORD, WORD, CObject*, CObject*> {};

// ---------------------------------------------------------------- typed pointer collections

template <class BASE_CLASS, class TYPE>
class CTypedPtrArray : public BASE_CLASS {
 public:
  // An unchecked cast: the caller vouches that what was stored really is of this type.
  TYPE GetAt(INT_PTR i) const { return static_cast<TYPE>(BASE_CLASS::GetAt(i)); }
  // Treats the stored slot itself as a TYPE, so assigning through the result writes into the
  // array. With CObArray as base, the CObject part must therefore lie at the start of the object.
  TYPE& ElementAt(INT_PTR i) { return reinterpret_cast<TYPE&>(BASE_CLASS::ElementAt(i)); }
  void SetAt(INT_PTR i, TYPE p) { BASE_CLASS::SetAt(i, p); }
  void SetAtGrow(INT_PTR i, TYPE p) { BASE_CLASS::SetAtGrow(i, p); }
  INT_PTR Add(TYPE p) { return BASE_CLASS::Add(p); }
  void InsertAt(INT_PTR i, TYPE p, INT_PTR count = 1) { BASE_CLASS::InsertAt(i, p, count); }
  TYPE operator[](INT_PTR i) const { return GetAt(i); }
  TYPE& operator[](INT_PTR i) { return ElementAt(i); }
};

template <class BASE_CLASS, class TYPE>
class CTypedPtrList : public BASE_CLASS {
 public:
  TYPE GetHead() const { return static_cast<TYPE>(BASE_CLASS::GetHead()); }
  TYPE GetTail() const { return static_cast<TYPE>(BASE_CLASS::GetTail()); }
  TYPE RemoveHead() { return static_cast<TYPE>(BASE_CLASS::RemoveHead()); }
  TYPE RemoveTail() { return static_cast<TYPE>(BASE_CLASS::RemoveTail()); }
  // Returns the pointer by value, unlike the base, so a stored pointer is replaced with SetAt and
  // not by assigning to the result.
  TYPE GetNext(POSITION& p) const { return static_cast<TYPE>(BASE_CLASS::GetNext(p)); }
  TYPE GetPrev(POSITION& p) const { return static_cast<TYPE>(BASE_CLASS::GetPrev(p)); }
  TYPE GetAt(POSITION p) const { return static_cast<TYPE>(BASE_CLASS::GetAt(p)); }
  // Hides the base overload that takes a whole list; adding another list needs a call qualified
  // with the base class.
  POSITION AddHead(TYPE p) { return BASE_CLASS::AddHead(p); }
  POSITION AddTail(TYPE p) { return BASE_CLASS::AddTail(p); }
  void SetAt(POSITION pos, TYPE p) { BASE_CLASS::SetAt(pos, p); }
};

template <class BASE_CLASS, class KEY, class VALUE>
class CTypedPtrMap : public BASE_CLASS {
 public:
  BOOL Lookup(KEY key, VALUE& value) const {
    // The base writes to its own value type by reference, so the result passes through raw and is
    // cast only on a hit. The null initialiser requires a base map with pointer values.
    typename BASE_CLASS::ValueType raw = nullptr;
    if (!BASE_CLASS::Lookup(key, raw)) return FALSE;
    value = static_cast<VALUE>(raw);
    return TRUE;
  }
  void SetAt(KEY key, VALUE value) { BASE_CLASS::SetAt(key, value); }
  BOOL RemoveKey(KEY key) { return BASE_CLASS::RemoveKey(key); }
  void GetNextAssoc(POSITION& next, KEY& key, VALUE& value) const {
    // The base fills its own key type, and the assignment below converts it to KEY. For string
    // maps KEY should own its text, since k ends with this call.
    typename BASE_CLASS::KeyType k;
    typename BASE_CLASS::ValueType raw = nullptr;
    BASE_CLASS::GetNextAssoc(next, k, raw);
    key = k;
    value = static_cast<VALUE>(raw);
  }
};
