// Intrusive balanced (AVL) search trees.
//
// The nodes live inside the objects they index: free spans inside the free
// memory itself, chunk headers, metapage records. Keys are unsigned 32-bit
// values; equal keys are allowed and a new node goes to the left of the
// existing equal ones. A header holds the root (as child[0] of a node-shaped
// head), the leftmost and rightmost nodes and the count. The root's parent
// link is NULL: a header may sit where a 4-byte word cannot reach it.
//
// Two node shapes exist: TreeNode32 with 4-byte links, for nodes inside
// engine memory (20 bytes, so a free span of two nodes needs 40 bytes), and
// TreeNodeWide with ordinary pointers, for records in the C runtime heap.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

namespace mem {

struct TreeNode32 {
  P32<TreeNode32> parent;
  P32<TreeNode32> child[2];
  u32 key;
  i8 balance;    // height(right) - height(left)
  u8 direction;  // scratch: the side taken while descending
};
static_assert(sizeof(TreeNode32) == 20);

struct TreeNodeWide {
  TreeNodeWide* parent;
  TreeNodeWide* child[2];
  u32 key;
  i8 balance;
  u8 direction;
};

template <class Node>
struct TreeHeader {
  using Link = decltype(Node::parent);
  Node head;  // head.child[0] is the root
  Link leftmost;
  Link rightmost;
  u32 count;
};
static_assert(sizeof(TreeHeader<TreeNode32>) == 32);

template <class Node>
class Tree {
 public:
  using Header = TreeHeader<Node>;

  static void Init(Header* h) {
    h->head.parent = nullptr;
    h->head.child[0] = nullptr;
    h->head.child[1] = nullptr;
    h->head.key = 0;
    h->head.balance = 0;
    h->head.direction = 0;
    h->leftmost = nullptr;
    h->rightmost = nullptr;
    h->count = 0;
  }

  static Node* Root(const Header* h) { return h->head.child[0]; }
  static Node* Leftmost(const Header* h) { return h->leftmost; }
  static Node* Rightmost(const Header* h) { return h->rightmost; }
  static bool Empty(const Header* h) { return Root(h) == nullptr; }

  static void Insert(Header* h, Node* n, u32 key) {
    n->key = key;
    n->child[0] = nullptr;
    n->child[1] = nullptr;
    n->balance = 0;
    n->direction = 0;
    Node* parent = nullptr;
    Node* cur = Root(h);
    bool isLeftmost = true, isRightmost = true;
    while (cur) {
      parent = cur;
      u8 dir = cur->key < key ? 1 : 0;
      cur->direction = dir;
      if (dir) isLeftmost = false;
      else isRightmost = false;
      cur = cur->child[dir];
    }
    n->parent = parent;
    if (!parent) h->head.child[0] = n;
    else parent->child[parent->direction] = n;
    if (isLeftmost) h->leftmost = n;
    if (isRightmost) h->rightmost = n;
    h->count++;
    // Walk back up, fixing balances; one rotation at most.
    Node* c = n;
    for (Node* p = parent; p; c = p, p = p->parent) {
      if (Child(p, 0) == c) p->balance = static_cast<i8>(p->balance - 1);
      else p->balance = static_cast<i8>(p->balance + 1);
      if (p->balance == 0) break;
      if (p->balance == 1 || p->balance == -1) continue;
      Rebalance(h, p);
      break;
    }
  }

  static void Remove(Header* h, Node* z) {
    if (Leftmost(h) == z) h->leftmost = Next(z);
    if (Rightmost(h) == z) h->rightmost = Prev(z);
    if (Child(z, 0) && Child(z, 1)) SwapWithSuccessor(h, z);
    Node* child = Child(z, 0) ? Child(z, 0) : Child(z, 1);
    Node* p = z->parent;
    int side = p && Child(p, 1) == z ? 1 : 0;
    if (child) child->parent = p;
    SetChild(h, p, side, child);
    h->count--;
    // The subtree on 'side' of p got one shorter.
    while (p) {
      Node* gp = p->parent;
      int gside = gp && Child(gp, 1) == p ? 1 : 0;
      p->balance = static_cast<i8>(p->balance + (side == 0 ? 1 : -1));
      if (p->balance == 1 || p->balance == -1) break;  // height unchanged
      if (p->balance != 0) {
        Node* sibling = Child(p, p->balance > 0 ? 1 : 0);
        bool heightSame = sibling->balance == 0;
        Rebalance(h, p);
        if (heightSame) break;
      }
      p = gp;
      side = gside;
    }
    z->parent = nullptr;
    z->child[0] = nullptr;
    z->child[1] = nullptr;
  }

  // newNode takes old's place (same key order), old leaves the tree.
  static void Replace(Header* h, Node* old, Node* newNode, u32 key) {
    Node* p = old->parent;
    newNode->parent = p;
    newNode->child[0] = Child(old, 0);
    newNode->child[1] = Child(old, 1);
    newNode->balance = old->balance;
    newNode->direction = old->direction;
    newNode->key = key;
    SetChild(h, p, p && Child(p, 1) == old ? 1 : 0, newNode);
    for (int i = 0; i < 2; ++i)
      if (Child(newNode, i)) Child(newNode, i)->parent = newNode;
    if (Leftmost(h) == old) h->leftmost = newNode;
    if (Rightmost(h) == old) h->rightmost = newNode;
  }

  // First node in order whose key is not less than key; NULL when none.
  static Node* LowerBound(const Header* h, u32 key) {
    Node* best = nullptr;
    for (Node* cur = Root(h); cur;) {
      if (cur->key < key) {
        cur = Child(cur, 1);
      } else {
        best = cur;
        cur = Child(cur, 0);
      }
    }
    return best;
  }

  static Node* Next(Node* n) {
    if (Child(n, 1)) {
      n = Child(n, 1);
      while (Child(n, 0)) n = Child(n, 0);
      return n;
    }
    Node* p = n->parent;
    while (p && Child(p, 1) == n) {
      n = p;
      p = p->parent;
    }
    return p;
  }

  static Node* Prev(Node* n) {
    if (Child(n, 0)) {
      n = Child(n, 0);
      while (Child(n, 1)) n = Child(n, 1);
      return n;
    }
    Node* p = n->parent;
    while (p && Child(p, 0) == n) {
      n = p;
      p = p->parent;
    }
    return p;
  }

  // Checks order, parent links, balances and the header; returns the height
  // or -1 when something is wrong.
  static int Check(const Header* h) {
    u32 n = 0;
    int height = CheckSubtree(Root(h), nullptr, &n);
    if (height < 0 || n != h->count) return -1;
    Node* lm = Root(h);
    Node* rm = Root(h);
    while (lm && Child(lm, 0)) lm = Child(lm, 0);
    while (rm && Child(rm, 1)) rm = Child(rm, 1);
    if (lm != Leftmost(h) || rm != Rightmost(h)) return -1;
    return height;
  }

 private:
  static Node* Child(const Node* n, int i) { return n->child[i]; }

  static void SetChild(Header* h, Node* p, int side, Node* c) {
    if (!p) h->head.child[0] = c;
    else p->child[side] = c;
  }

  // Rotates so that x's child on side 1 - dir rises above x.
  static Node* Rotate(Header* h, Node* x, int dir) {
    Node* y = Child(x, 1 - dir);
    Node* p = x->parent;
    int side = p && Child(p, 1) == x ? 1 : 0;
    x->child[1 - dir] = Child(y, dir);
    if (Child(y, dir)) Child(y, dir)->parent = x;
    y->parent = p;
    SetChild(h, p, side, y);
    y->child[dir] = x;
    x->parent = y;
    return y;
  }

  // p has balance +-2: single or double rotation.
  static void Rebalance(Header* h, Node* p) {
    int heavy = p->balance > 0 ? 1 : 0;  // side that is too high
    i8 sign = heavy ? 1 : -1;
    Node* c = Child(p, heavy);
    if (c->balance == -sign) {
      Node* g = Child(c, 1 - heavy);
      Rotate(h, c, heavy);
      Rotate(h, p, 1 - heavy);
      p->balance = g->balance == sign ? static_cast<i8>(-sign) : 0;
      c->balance = g->balance == -sign ? sign : 0;
      g->balance = 0;
    } else {
      Rotate(h, p, 1 - heavy);
      if (c->balance == 0) {  // only after a removal
        p->balance = sign;
        c->balance = static_cast<i8>(-sign);
      } else {
        p->balance = 0;
        c->balance = 0;
      }
    }
  }

  // Exchanges z (with two children) and its in-order successor in the tree.
  static void SwapWithSuccessor(Header* h, Node* z) {
    Node* y = Child(z, 1);
    while (Child(y, 0)) y = Child(y, 0);
    i8 b = z->balance;
    z->balance = y->balance;
    y->balance = b;
    Node* zp = z->parent;
    Node* zl = Child(z, 0);
    Node* zr = Child(z, 1);
    Node* yp = y->parent;
    Node* yr = Child(y, 1);
    SetChild(h, zp, zp && Child(zp, 1) == z ? 1 : 0, y);
    y->parent = zp;
    y->child[0] = zl;
    zl->parent = y;
    if (zr == y) {
      y->child[1] = z;
      z->parent = y;
    } else {
      y->child[1] = zr;
      zr->parent = y;
      yp->child[0] = z;
      z->parent = yp;
    }
    z->child[0] = nullptr;
    z->child[1] = yr;
    if (yr) yr->parent = z;
  }

  static int CheckSubtree(Node* n, Node* parent, u32* count) {
    if (!n) return 0;
    if (n->parent != parent) return -1;
    ++*count;
    int l = CheckSubtree(Child(n, 0), n, count);
    int r = CheckSubtree(Child(n, 1), n, count);
    if (l < 0 || r < 0 || r - l != n->balance || r - l > 1 || l - r > 1) return -1;
    if (Child(n, 0) && Child(n, 0)->key > n->key) return -1;
    if (Child(n, 1) && Child(n, 1)->key < n->key) return -1;
    return 1 + (l > r ? l : r);
  }
};

using Tree32 = Tree<TreeNode32>;
using TreeWide = Tree<TreeNodeWide>;

}  // namespace mem
