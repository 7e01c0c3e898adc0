/*
 * Keeps items in a singly linked chain whose nodes are allocated on insertion and freed on
 * removal, while the items themselves are never freed here. LST_Init has to come first: it
 * overwrites the head, tail and count without freeing anything, so a filled list needs LST_Clear
 * before it. Insertion and removal keep the tail on the last node, because unsorted insertion
 * appends there without walking the chain.
 */
#include "base/lst/list.h"

#include "base/memory/allocator.h"

void LST_Init(LST_tdst_List* list, LST_tdpfn_Compare compare) {
  list->pst_Head = nullptr;
  list->pst_Tail = nullptr;
  list->l_Count = 0;
  list->pfn_Compare = compare;
}

i32 LST_Insert(LST_tdst_List* list, void* item) {
  auto* node = static_cast<LST_tdst_Node*>(Allocator::MallocOrThrow(MEM_GetDefaultAllocator(), sizeof(LST_tdst_Node)));
  node->pst_Next = nullptr;
  node->ul_Item = plat::PtrToWord(item);
  LST_tdst_Node* prev = nullptr;
  LST_tdst_Node* at = nullptr;
  if (list->pfn_Compare) {
    // Before the first node that does not come before the new one.
    for (at = list->pst_Head.get(); at; prev = at, at = at->pst_Next.get())
      if (list->pfn_Compare(node, at) <= 0) break;
  } else {
    prev = list->pst_Tail.get();
  }
  node->pst_Next = at;
  if (prev)
    prev->pst_Next = node;
  else
    list->pst_Head = node;
  // With no follower the new node is last, whether it was appended or sorted behind all others.
  if (!at) list->pst_Tail = node;
  return ++list->l_Count;
}

void LST_Remove(LST_tdst_List* list, void* item) {
  LST_tdst_Node* prev = nullptr;
  for (LST_tdst_Node* n = list->pst_Head.get(); n; prev = n, n = n->pst_Next.get()) {
    // The first node holding this address goes; an item not in the list changes nothing.
    if (n->ul_Item != plat::PtrToWord(item)) continue;
    if (prev)
      prev->pst_Next = n->pst_Next;
    else
      list->pst_Head = n->pst_Next;
    if (list->pst_Tail.get() == n) list->pst_Tail = prev;
    list->l_Count--;
    MEM_Free(n);
    return;
  }
}

void LST_Clear(LST_tdst_List* list) {
  LST_tdst_Node* n = list->pst_Head.get();
  while (n) {
    // The link is read before its node is freed.
    LST_tdst_Node* next = n->pst_Next.get();
    MEM_Free(n);
    n = next;
  }
  list->pst_Head = nullptr;
  list->pst_Tail = nullptr;
  list->l_Count = 0;
}
