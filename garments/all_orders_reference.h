// A plain, literal version of the all-orders mode for the tests: every
// record owns its vectors and the steps run as written, trace, extension,
// update. The compact mode is checked against it byte for byte.
#pragma once

#include <string>

#include "garment_tables.h"

namespace garments {

/// The output of the all-orders mode for `tables`, lines ended as written.
std::string allOrdersReference(const GarmentTables& tables);

}  // namespace garments
