// Graphic-object type table and the registration of the graphic-object types.
#pragma once

// Sets every row of the type table to its defaults.
void GRO_InitTypeTable();
void GRO_MaterialRegister();         // types 4 and 5
void GRO_GeometryRegister();         // type 1
void GRO_LODRegister();              // type 8
void GRO_DataObjectRegister();       // type 6
void GRO_ParticleGeneratorRegister();  // type 11
