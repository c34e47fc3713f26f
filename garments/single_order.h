// One dressing order by depth-first search over the predecessors: a garment
// is placed only after all garments put on before it. Every visit writes a
// trace line; the order follows on one line.
#pragma once

#include <vector>

#include "garment_tables.h"
#include "output_writer.h"

namespace garments {

class SingleOrder {
 public:
  SingleOrder(const GarmentTables& tables, console::OutputWriter& out);

  /// Visits every garment in table order, then writes the order found.
  void write();

 private:
  /// Writes the trace line of `garment`; unless it was visited before, visits
  /// its predecessors and then places it.
  void visitGarment(int garment);

  const GarmentTables& tables_;
  console::OutputWriter& out_;
  /// The garments in the order their visits finished.
  std::vector<int> dressingOrder_;
  /// How many entries of dressingOrder_ are filled.
  int orderLength_ = 0;
  /// Whether the search has entered each garment.
  std::vector<bool> visited_;
};

}  // namespace garments
