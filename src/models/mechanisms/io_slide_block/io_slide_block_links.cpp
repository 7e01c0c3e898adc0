// The slide block's rows: their keys are known, their row numbers are not
// (row -1).
#include "models/mechanisms/io_slide_block/io_slide_block.h"
#include "models/runtime/models.h"

const MOD_tdst_LinkRow MOD_gast_SlideBlockLinks[] = {
    {-1, 0x08001410u, false, MOD_Native<IO_SlideBlock_HandleMessages>, "IO_SlideBlock_HandleMessages"},
    {-1, 0x08001412u, false, MOD_Native<IO_SlideBlock_Motion>, "IO_SlideBlock_Motion"},
    {-1, 0x32001169u, false, MOD_Native<IO_SlideBlock_Leave>, "IO_SlideBlock_Leave"},
    {-1, 0x3201685Cu, false, MOD_Native<IO_SlideBlock_Init>, "IO_SlideBlock_Init"},
    {-1, 0x3201685Du, false, MOD_Native<IO_SlideBlock_Start>, "IO_SlideBlock_Start"},
};
MOD_LINK_TABLE(SlideBlock, MOD_gast_SlideBlockLinks);
