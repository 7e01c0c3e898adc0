// A small singly linked list of items, appended at the tail or kept in the
// order of a compare callback. Nodes come from the default allocator.
#pragma once
#include "platform/p32.h"
#include "platform/types.h"

struct LST_tdst_Node {
  P32<LST_tdst_Node> pst_Next;
  u32 ul_Item;  // the item's address as a pointer word
};
static_assert(sizeof(LST_tdst_Node) == 8);

inline void* LST_p_Item(const LST_tdst_Node* node) { return plat::WordToPtr<void>(node->ul_Item); }

// (new node, existing node) -> <= 0 when the new node goes before the existing one.
using LST_tdpfn_Compare = i32 (*)(LST_tdst_Node* new_node, LST_tdst_Node* existing);

struct LST_tdst_List {
  P32<LST_tdst_Node> pst_Head;
  P32<LST_tdst_Node> pst_Tail;
  i32 l_Count;
  LST_tdpfn_Compare pfn_Compare;
};

void LST_Init(LST_tdst_List* list, LST_tdpfn_Compare compare);
i32 LST_Insert(LST_tdst_List* list, void* item);
void LST_Remove(LST_tdst_List* list, void* item);
void LST_Clear(LST_tdst_List* list);
