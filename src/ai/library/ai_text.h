// Text references and strings for scripts.
#pragma once

struct AI_tdst_Node;

// Arguments and results of these handlers go over the AI stack; the returned node is the one to
// run next.
AI_tdst_Node* AI_EvalFunc_TEXTGetString(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TEXTGetCount(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TEXTIsNull(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TEXTSetLanguage(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TEXTMake(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TEXTGetLanguage(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TEXTGetLanguageCount(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TEXTStringEqual(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TEXTStringLength(AI_tdst_Node* node);
AI_tdst_Node* AI_EvalFunc_TEXTStringChar(AI_tdst_Node* node);
