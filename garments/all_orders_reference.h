// A plain version of the all-orders mode for the tests: every level is
// stored, every record owns its vectors, and the steps run as written,
// trace, extension, update (a garment freed twice, by a repeated pair, joins
// the candidates once, as in the program). The program's walk is checked
// against it byte for byte.
#pragma once

#include <cstddef>
#include <string>

#include "garment_tables.h"

namespace garments {

/// The output of the all-orders mode for `tables`, lines ended as written.
std::string allOrdersReference(const GarmentTables& tables);

/// The number of sequences of distinct garments, of every length from 0 to
/// N, in which each garment follows all its predecessors, counted up to
/// `limit` + 1. The all-orders mode holds exactly these (fewer when a cycle
/// ends it early), so this bounds its work before it runs.
std::size_t countAdmissibleSequences(const GarmentTables& tables, std::size_t limit);

}  // namespace garments
