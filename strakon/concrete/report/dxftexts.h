#pragma once

namespace strakon {

// Fixed sections of the drawing: the header around its extents, the
// tables, the blocks and the objects.
extern const char* const DxfFirstHeaderText;
extern const char* const DxfSecondHeaderText;
extern const char* const DxfTablesText;
extern const char* const DxfBlocksText;
extern const char* const DxfObjectsText;

}  // namespace strakon
